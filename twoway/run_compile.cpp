#include "run_compile.hpp"

#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "compile/text_reader.hpp"
#include "open_files.hpp"
#include "shared/output_buffer.hpp"
#include "shared/text_mode.hpp"

namespace vell {

void runCompile(const std::string& inputName, const std::string& outputName) {
  ByteBuffer source;
  OutputFile output;
  openInputAndOutput(inputName, outputName, source, output);
  source.resize(applyTextModeOnRead(source.data(), source.size()));

  Group root;
  StringPool pool;
  readTextSource(source.view(), root);
  buildStringPool(root, pool);
  std::uint64_t recordAreaSize = 0;
  countRecordBytes(root, recordAreaSize);
  if (binaryFileSize(recordAreaSize, pool.nextOffset) > kMaxBinaryFileSize) {
    fatalStop(msg::kTooLarge, Layout::spaced);
  }

  // Everything is checked: only now does anything reach the file.
  OutputBuffer out(output);
  writeHeader(out);
  std::uint32_t position = std::uint32_t(kHeaderSize);
  writeGroupRecord(out, root, std::uint32_t(recordAreaSize), position);
  writeStringPool(out, pool);
  finishOrStop(out, output);

  printSuccess(inputName, outputName, Direction::compile);
  endAfterSuccess();
}

}  // namespace vell
