#pragma once
// Runs the conversion stages in-process on bytes held in memory, the same way
// the programs' sequences do, writing through a real output file in the
// system's temporary directory and reading the bytes back.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "compile/text_reader.hpp"
#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "shared/files.hpp"
#include "shared/output_buffer.hpp"
#include "shared/text_mode.hpp"
#include "stop_capture.hpp"

namespace vell::testing {

inline std::string readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch output file that is removed again when the scope ends.
class ScratchFile {
 public:
  ScratchFile() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vell-scratch-" + std::to_string(counter++) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes through an OutputBuffer into a scratch file and returns the bytes.
template <typename WriteFn>
std::string captureOutput(WriteFn write) {
  ScratchFile scratch;
  OutputFile file;
  if (!file.open(scratch.path().string())) throw std::runtime_error("scratch file");
  OutputBuffer out(file);
  write(out);
  if (!out.finish()) throw std::runtime_error("scratch write");
  return readFileBytes(scratch.path());
}

// Text source bytes (as stored on disk) to binary file bytes. Stops surface as StopSignal.
inline std::string compileBytes(std::string text) {
  CaptureStops capture;
  text.resize(applyTextModeOnRead(text.data(), text.size()));
  Group root;
  StringPool pool;
  readTextSource(text, root);
  buildStringPool(root, pool);
  const std::uint32_t recordAreaSize = recordAreaSizeOrStop(root, pool);
  return captureOutput(
      [&](OutputBuffer& out) { writeBinaryFile(out, root, pool, recordAreaSize); });
}

// Binary file bytes to text source bytes. Stops surface as StopSignal.
inline std::string decompileBytes(const std::string& binary) {
  CaptureStops capture;
  StringPool pool;
  Group root;
  readBinaryFile(binary, pool, root);
  reassembleTree(root, pool);
  return captureOutput([&](OutputBuffer& out) { writeTextSource(out, root); });
}

}  // namespace vell::testing
