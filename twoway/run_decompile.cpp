#include "run_decompile.hpp"

#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "open_files.hpp"
#include "shared/output_buffer.hpp"

namespace vell {

void runDecompile(const std::string& inputName, const std::string& outputName) {
  ByteBuffer binary;
  OutputFile output;
  openInputAndOutput(inputName, outputName, binary, output);

  StringPool pool;
  readStringPool(binary.view(), pool);
  if (pool.offsets.empty()) fatalStop(msg::kNoEntries, Layout::spaced);
  Group root;
  readGroupRecords(binary.view(), root, pool.offsets.front());
  reassembleTree(root, pool);

  OutputBuffer out(output);
  writeTextSource(out, root);
  finishOrStop(out, output);

  printSuccess(inputName, outputName, Direction::decompile);
  endAfterSuccess();
}

}  // namespace vell
