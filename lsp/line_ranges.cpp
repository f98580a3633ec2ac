// Ranges of lines as the reader counts them, in the client's units.
#include "features.hpp"

namespace vell::lsp {

namespace {

// The byte in `line` that the reader, which drops carriage returns, counts
// as its `column` (from 1).
std::size_t byteOfReaderColumn(std::string_view line, std::uint64_t column) {
  std::uint64_t seen = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\r') continue;
    if (++seen == column) return at;
  }
  return line.size();
}

}  // namespace

Json rangeFromColumn(const Document& document, PositionUnits units, std::uint64_t line,
                     std::uint64_t column) {
  const std::uint64_t index = line > 0 ? line - 1 : 0;
  const std::string_view content =
      withoutCarriageReturn(document.lines.line(document.text, std::size_t(index)));
  const std::size_t start = column > 0 ? byteOfReaderColumn(content, column) : 0;
  const std::uint64_t end = unitsIn(content, content.size(), units);
  std::uint64_t begin = unitsIn(content, start, units);
  // An empty range shows nothing: a slip at the line's end marks its last character.
  if (begin == end && begin > 0) begin = unitsIn(content, start > 0 ? start - 1 : 0, units);
  return rangeJson(index, begin, index, end);
}

}  // namespace vell::lsp
