#pragma once
// A document's text with its lines found once, and the conversions between
// the protocol's positions (a line and a character counted in UTF-16 code
// units or in bytes, as agreed at start) and byte offsets. Lines end at each
// line feed, as the reader cuts them; bytes that are no UTF-8 count one
// unit each, so any text converts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell::lsp {

enum class PositionUnits { utf16, utf8 };

struct Position {
  std::uint64_t line = 0;
  std::uint64_t character = 0;
};

class TextLines {
 public:
  TextLines() { starts_.push_back(0); }
  explicit TextLines(std::string_view text);

  std::size_t count() const { return starts_.size(); }
  // The bytes of line `index` (from 0) without its line feed, carriage
  // returns kept; empty past the last line.
  std::string_view line(std::string_view text, std::size_t index) const;
  std::size_t lineStart(std::size_t index) const {
    return index < starts_.size() ? starts_[index] : starts_.back();
  }

  // The byte offset of `position`, clamped to the line's content and the text.
  std::size_t offset(std::string_view text, Position position, PositionUnits units) const;

 private:
  std::vector<std::size_t> starts_;
};

// Units in the first `bytes` bytes of `line`.
std::uint64_t unitsIn(std::string_view line, std::size_t bytes, PositionUnits units);
// The byte offset in `line` after `units` units, clamped to its end.
std::size_t bytesFor(std::string_view line, std::uint64_t units, PositionUnits positionUnits);

// The line's content as editors show it: without a carriage return that ends it.
std::string_view withoutCarriageReturn(std::string_view line);

}  // namespace vell::lsp
