// Fuzz target: text source to binary file. Any text either gives a fault
// with an error message or compiles into a file of the promised layout that
// opens as the very tree the text reader built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "compile/text_reader.hpp"
#include "format/layout.hpp"
#include "tree_checks.hpp"
#include "vell/convert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell;
  using namespace vell::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  detail::TextTree tree;
  const std::optional<Fault> readFault = detail::readTextSource(input, tree);

  // Handed over in pieces, as the programs read a file, the text must read
  // the same; each piece is overwritten once it has been read.
  detail::TextTree inPieces;
  detail::TextSourceReader reader(inPieces);
  const std::size_t step = size == 0 ? 1 : 1 + data[0] % 13;
  std::optional<Fault> pieceFault;
  std::string piece;
  for (std::size_t at = 0; at < size && !pieceFault; at += step) {
    piece.assign(input.substr(at, step));
    pieceFault = reader.read(piece);
    piece.assign(piece.size(), '#');
  }
  if (!pieceFault) pieceFault = reader.finish();
  require(pieceFault == readFault, "reading in pieces gave another fault");
  if (!readFault)
    require(flatten(inPieces, false) == flatten(tree, false),
            "reading in pieces gave another tree");
  const Result<std::string> binary = compile(input);
  if (readFault || !binary) {
    require(readFault && !binary && binary.fault() == *readFault,
            "compiling and reading disagree on the fault");
    require(binary.fault().message().rfind("Error: ", 0) == 0, "a fault without an error message");
    return 0;
  }
  const std::string& bytes = *binary;
  std::uint64_t records = 0;
  for (const detail::TextGroup& group : tree.groups)
    records += 16 + 8 * std::uint64_t(group.attributeCount);
  require(bytes.size() >= 8 + records, "file shorter than its records");
  require(detail::loadLittleEndian32(bytes.data()) == 0x11B1 && detail::loadLittleEndian32(bytes.data() + 4) == 1,
          "wrong header words");
  require(detail::loadLittleEndian32(bytes.data() + 8) == 8 + records,
          "the root's name offset is not the pool start");

  const Result<Document> document = Document::open(bytes);
  if (!document) fault("a compiled file was refused: " + document.fault().message());
  require(flatten(*document) == flatten(tree), "the compiled file opens as another tree");
  return 0;
}
