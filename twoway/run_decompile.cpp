#include "run_decompile.hpp"

#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "sequence_steps.hpp"
#include "shared/output_buffer.hpp"

namespace vell {

namespace {

void decompileFiles(const std::string& inputName, const std::string& outputName,
                    OutputFile& output) {
  ByteBuffer binary;
  openInputAndOutput(inputName, outputName, binary, output);

  StringPool pool;
  Group root;
  readBinaryFile(binary.view(), pool, root);
  reassembleTree(root, pool);

  OutputBuffer out(output);
  writeTextSource(out, root);
  finishOrStop(out, output);

  printSuccess(inputName, outputName, Direction::decompile);
  endAfterSuccess();
}

}  // namespace

void runDecompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  convertOrStop(output, [&] { decompileFiles(inputName, outputName, output); });
}

}  // namespace vell
