// Fuzz target: text source to binary file. Any text either gives a fault
// with an error message or compiles into a file of the promised layout that
// opens strictly; read in small pieces by one reader, it gives the same
// file or fault as given whole (which the fuzzing build reads in parts, on
// threads of their own).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "tree_checks.hpp"
#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace {

// The text handed over a few bytes at a time, as a slow pipe gives it.
class PieceSource final : public vell::ByteSource {
 public:
  PieceSource(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  std::optional<std::size_t> read(char* into, std::size_t room) override {
    const std::size_t n = std::min({room, step_, text_.size()});
    if (n != 0) std::memcpy(into, text_.data(), n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::size_t step_;
};

std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell;
  using namespace vell::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Result<std::string> binary = compile(input);

  // Handed over in pieces, as the programs read a file, the text must give
  // the same file or the same fault as given whole.
  std::string inPieces;
  StringSink sink(inPieces);
  PieceSource source(input, size == 0 ? 1 : 1 + data[0] % 13);
  const std::optional<Fault> pieceFault = compile(source, sink);
  if (!binary) {
    require(pieceFault && *pieceFault == binary.fault(), "reading in pieces gave another fault");
    require(binary.fault().message().rfind("Error: ", 0) == 0, "a fault without an error message");
    return 0;
  }
  require(!pieceFault && inPieces == *binary, "reading in pieces gave another file");

  const std::string& bytes = *binary;
  const Result<Document> document = Document::open(bytes);
  if (!document) fault("a compiled file was refused: " + document.fault().message());
  std::uint64_t records = 0;
  for (const Group group : document->groups())
    records += 16 + 8 * std::uint64_t(group.attributeCount());
  require(bytes.size() > 8 + records, "file shorter than its records and a pool");
  require(wordAt(bytes, 0) == 0x11B1 && wordAt(bytes, 4) == 1, "wrong header words");
  require(wordAt(bytes, 8) == 8 + records, "the root's name offset is not the pool start");
  return 0;
}
