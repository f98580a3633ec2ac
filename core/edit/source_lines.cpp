/*
 * Hands out a text's lines one per call, each with its raw byte range and its content freed of
 * carriage returns. The content is a view into the source, unless a carriage return stands inside
 * the line and a cleaned copy is needed.
 */
#include "source_lines.hpp"

#include <algorithm>
#include <iterator>

#include "compile/text_reader.hpp"

namespace vell::detail {

SourceLines::SourceLines(std::string_view text)
    : text_(text.substr(0, std::min(text.find(kTextEndByte), text.size()))) {}

bool SourceLines::next(SourceLine& line) {
  if (at_ >= text_.size()) return false;
  const std::size_t feed = text_.find('\n', at_);
  const bool endsInLineFeed = feed != std::string_view::npos;
  const std::size_t stop = endsInLineFeed ? feed : text_.size();
  std::string_view text = text_.substr(at_, stop - at_);
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Bytes after the last line feed that are all carriage returns are no line.
  if (!endsInLineFeed && text.empty()) {
    at_ = text_.size();
    return false;
  }
  if (text.find('\r') != std::string_view::npos) {
    cleaned_.clear();
    std::remove_copy(text.begin(), text.end(), std::back_inserter(cleaned_), '\r');
    text = cleaned_;
  }
  // For "ab\r\n" at the start this gives begin 0, end 3 and text "ab"; the next line begins at 4.
  line = {++number_, at_, stop, endsInLineFeed, text};
  at_ = endsInLineFeed ? stop + 1 : stop;
  return true;
}

}  // namespace vell::detail
