#include "run_compile.hpp"

#include "compile/binary_writer.hpp"
#include "compile/prepared_binary.hpp"
#include "sequence_steps.hpp"
#include "shared/output_buffer.hpp"
#include "shared/text_mode.hpp"

namespace vell {

namespace {

void compileFiles(const std::string& inputName, const std::string& outputName, OutputFile& output) {
  // Never freed: the pages already read may become the tree's memory (see
  // spare_memory.hpp), and the run ends without freeing anyway.
  static ByteBuffer& source = *new ByteBuffer;
  openInputAndOutput(inputName, outputName, source, output);
  source.resize(applyTextModeOnRead(source.data(), source.size()));

  PreparedBinary prepared;
  prepareBinaryFile(source, prepared);

  // Everything is checked: only now does anything reach the file.
  OutputBuffer out(output);
  writeBinaryFile(out, prepared.root, prepared.pool, prepared.recordAreaSize);
  finishOrStop(out, output);

  printSuccess(inputName, outputName, Direction::compile);
  endAfterSuccess();
}

}  // namespace

void runCompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  convertOrStop(output, [&] { compileFiles(inputName, outputName, output); });
}

}  // namespace vell
