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

// Where lines start, kept as a checkpoint every kLinesBetweenCheckpoints or
// so lines rather than one offset a line: a 32 MB text of short lines would
// otherwise hold a table two thirds its size. A line is found from the
// checkpoint before it; an edit moves the checkpoints after it and re-seeds
// only the stretch around it, so a change costs what it touches.
class TextLines {
 public:
  TextLines() = default;
  explicit TextLines(std::string_view text);

  // Lines: one more than the line feeds.
  std::size_t count() const { return std::size_t(feeds_) + 1; }
  // The bytes of line `index` (from 0) without its line feed, carriage
  // returns kept; empty past the last line.
  std::string_view line(std::string_view text, std::size_t index) const;

  // The byte offset of `position`, clamped to the text and to the line's
  // content: a character past the end stands before the line's CR LF, as
  // the protocol has it.
  std::size_t offset(std::string_view text, Position position, PositionUnits units) const;

  // After `text` had `removed` bytes at `begin` replaced by `inserted`
  // bytes, holding `removedFeeds` line feeds: `text` is the new text.
  void replaced(std::string_view text, std::size_t begin, std::size_t removed,
                std::uint64_t removedFeeds, std::size_t inserted);

  static constexpr std::uint64_t kLinesBetweenCheckpoints = 64;

 private:
  struct Checkpoint {
    std::uint64_t line;  // from 0
    std::size_t start;   // the byte where that line starts
  };
  // The byte where line `index` starts; npos past the last line.
  std::size_t startOf(std::string_view text, std::uint64_t index) const;
  // Appends a checkpoint for every kLinesBetweenCheckpoints-th line that
  // starts in text[from, end), counting from `line`, the line at `from`;
  // the line feeds seen.
  static std::uint64_t seed(std::string_view text, std::size_t from, std::size_t to,
                            std::uint64_t line, std::vector<Checkpoint>& into);

  std::vector<Checkpoint> checkpoints_{Checkpoint{0, 0}};
  std::uint64_t feeds_ = 0;
  // The last line found: features walk lines in order, so the next is near.
  mutable Checkpoint recent_{0, 0};
};

// Units in the first `bytes` bytes of `line`.
std::uint64_t unitsIn(std::string_view line, std::size_t bytes, PositionUnits units);
// The byte offset in `line` after `units` units, clamped to its end.
std::size_t bytesFor(std::string_view line, std::uint64_t units, PositionUnits positionUnits);

// The line's content as editors show it: without a carriage return that ends it.
std::string_view withoutCarriageReturn(std::string_view line);

}  // namespace vell::lsp
