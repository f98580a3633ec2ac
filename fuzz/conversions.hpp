#pragma once
// Both conversions run in-process on bytes in memory, in the same order of
// stages as the programs' sequences. Output goes through a real OutputFile
// into one scratch file per process and is read back, so a target can compare
// bytes. A fatal stop surfaces as a StopSignal and is a normal outcome here.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "compile/prepared_binary.hpp"
#include "compile/text_reader.hpp"
#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "shared/console.hpp"
#include "shared/files.hpp"
#include "shared/messages.hpp"
#include "shared/output_buffer.hpp"
#include "shared/text_mode.hpp"
#include "stop_capture.hpp"

namespace vell::fuzzing {

// A fault: the target says what broke and aborts, which libFuzzer reports as
// a crash and the replay test as a failure.
[[noreturn]] inline void fault(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", int(what.size()), what.data());
  std::abort();
}

inline void require(bool condition, std::string_view what) {
  if (!condition) fault(what);
}

// One scratch file for the whole process, removed when it ends normally.
class ScratchFile {
 public:
  static const std::string& path() {
    static ScratchFile instance;
    return instance.path_;
  }

 private:
  ScratchFile() {
    // A memory-backed folder where there is one: rewriting a disk file for
    // every input would make the file system, not the stages, the bottleneck.
    std::error_code ignored;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path folder = std::filesystem::is_directory(shm, ignored)
                                             ? shm
                                             : std::filesystem::temp_directory_path();
    std::random_device random;
    path_ = (folder /
             ("vell-fuzz-" + std::to_string(random()) + "-" + std::to_string(random())))
                .string();
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string path_;
};

// Runs `write` against an OutputBuffer on the scratch file; returns the bytes.
template <typename WriteFn>
std::string writeAndReadBack(WriteFn write) {
  // One file and one buffer for the whole process, reopened for every input:
  // under the address checker a fresh 1 MiB buffer costs a memory mapping
  // each time, which would slow the fuzzer down several times over. The
  // writers never stop, so the buffer is always finished and empty here.
  static OutputFile file;
  static OutputBuffer out(file);
  const std::string& path = ScratchFile::path();
  require(file.open(path), "scratch file could not be opened");
  write(out);
  require(out.finish(), "scratch file could not be written");
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text source to binary file. The tree's strings are views into `source`,
// so a Compiled must stay where it is while its tree is used.
struct Compiled {
  std::string source;  // after text-mode reading
  Group root;
  StringPool pool;
  std::uint64_t recordAreaSize = 0;
  std::string binary;
  std::string stopMessage;  // empty when the compile succeeded
};

inline bool compileText(std::string_view stored, Compiled& result) {
  testing::CaptureStops capture;
  try {
    result.source.assign(stored);
    result.source.resize(applyTextModeOnRead(result.source.data(), result.source.size()));
    readTextSource(result.source, result.root);
    buildStringPool(result.root, result.pool);
    result.recordAreaSize = recordAreaSizeOrStop(result.root, result.pool);
    result.binary = writeAndReadBack([&](OutputBuffer& out) {
      writeBinaryFile(out, result.root, result.pool, std::uint32_t(result.recordAreaSize));
    });
    return true;
  } catch (const testing::StopSignal& stop) {
    result.stopMessage = stop.what();
    return false;
  }
}

// Text source to binary file the way the programs compile: the distinct
// strings kept in a store, the pages of the text handed over as they are read
// (to the system here), the pool built by string id. Gives the file, or the
// stop message with an empty file.
struct StoreCompiled {
  std::string binary;
  std::string stopMessage;  // empty when the compile succeeded
};

inline StoreCompiled compileTextThroughStore(std::string_view stored) {
  testing::CaptureStops capture;
  StoreCompiled result;
  try {
    ByteBuffer source;
    source.assign(stored);
    source.resize(applyTextModeOnRead(source.data(), source.size()));
    PreparedBinary prepared;
    prepareBinaryFile(source, prepared);
    result.binary = writeAndReadBack([&](OutputBuffer& out) {
      writeBinaryFile(out, prepared.root, prepared.pool, prepared.recordAreaSize);
    });
  } catch (const testing::StopSignal& stop) {
    result.stopMessage = stop.what();
  }
  return result;
}

// Binary file to text source. The tree's strings are views into `binary`.
struct Decompiled {
  std::string binary;
  StringPool pool;
  Group root;
  std::string text;         // as stored, with CR LF line ends
  std::string stopMessage;  // empty when the decompile succeeded
};

inline bool decompileBinary(std::string_view stored, Decompiled& result) {
  testing::CaptureStops capture;
  try {
    result.binary.assign(stored);
    readBinaryFile(result.binary, result.pool, result.root);
    reassembleTree(result.root, result.pool);
    result.text = writeAndReadBack([&](OutputBuffer& out) { writeTextSource(out, result.root); });
    return true;
  } catch (const testing::StopSignal& stop) {
    result.stopMessage = stop.what();
    return false;
  }
}

}  // namespace vell::fuzzing
