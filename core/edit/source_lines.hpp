#pragma once
// A text source cut into lines exactly as the text reader cuts it, with each
// line's place in the bytes, so that a line can be looked at as the reader
// sees it and still be copied or replaced byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vell::detail {

struct SourceLine {
  std::uint64_t number;   // from 1
  std::size_t begin;      // the line's bytes in the text: [begin, end),
  std::size_t end;        //   carriage returns included, line feed excluded
  bool endsInLineFeed;    // false for a last line without a line end
  std::string_view text;  // the line as the reader sees it: no carriage returns
};

class SourceLines {
 public:
  // Reading stops at a 0x1A byte, as the reader's does.
  explicit SourceLines(std::string_view text);
  SourceLines(const SourceLines&) = delete;
  SourceLines& operator=(const SourceLines&) = delete;

  // The next line; false after the last one. `line.text` stays valid until
  // the next call.
  bool next(SourceLine& line);
  // Where the reader stops: the 0x1A byte, or the end of the text.
  std::size_t readEnd() const { return text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::uint64_t number_ = 0;
  std::string cleaned_;  // a line that holds a carriage return inside it
};

}  // namespace vell::detail
