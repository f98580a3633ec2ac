#pragma once
// The text form's layout, as the text writer writes it and the text reader
// cuts it apart:
//
//   XMLB root {            the keyword, a space, the root's name, " {"
//      child {             3 spaces per level, the name, " {"
//      key = value ;       indented like its group's opening line
//      }                   the closing line, indented like the opening one
//                          an empty line after every child's closing line
//   }
//
// Lines end in CR LF when written; the reader drops carriage returns.

#include <cstddef>
#include <string_view>

namespace vell::detail {

inline constexpr std::size_t kIndentPerLevel = 3;
// The first word of the root's line: written as is, never compared when read.
inline constexpr std::string_view kKeyword = "XMLB";
inline constexpr std::string_view kKeywordGap = " ";
inline constexpr std::string_view kOpeningEnd = " {";
inline constexpr std::string_view kClosing = "}";
inline constexpr std::string_view kAttributeSeparator = " = ";
inline constexpr std::string_view kAttributeEnd = " ;";
inline constexpr std::string_view kLineEnd = "\r\n";

// The reader cuts by position: a key ends this many characters before the
// first "=", a value starts this many after it, and a name or value loses
// the last kTrailingCut characters of its line.
inline constexpr std::size_t kKeyEndBeforeEquals = kAttributeSeparator.find('=');
inline constexpr std::size_t kValueAfterEquals = kAttributeSeparator.size() - kKeyEndBeforeEquals;
inline constexpr std::size_t kTrailingCut = kOpeningEnd.size();
static_assert(kAttributeEnd.size() == kTrailingCut);

}  // namespace vell::detail

namespace vell::detail {

// Where a string stands in the text form: each place reads back a different
// set of bytes unchanged.
enum class TextRole : unsigned char { rootName, name, key, value };

// What each byte breaks, one bit per TextRole: a line feed, carriage return
// or 0x1A anywhere (the line or the whole text ends there when read); a
// brace in a key or value (the line reads as an opening or closing line); an
// "=" in a key (the line splits at it); a space in the root's name (the name
// ends at it). A child's name may hold braces, "=" and spaces: its line is
// cut by position alone.
inline constexpr unsigned char kBreaksEverywhere = 0x0F;
inline constexpr unsigned char textBreaks(unsigned char byte) {
  constexpr auto bit = [](TextRole role) { return (unsigned char)(1u << unsigned(role)); };
  switch (byte) {
    case '\n':
    case '\r':
    case 0x1A: return kBreaksEverywhere;
    case '{':
    case '}': return (unsigned char)(bit(TextRole::key) | bit(TextRole::value));
    case '=': return bit(TextRole::key);
    case ' ': return bit(TextRole::rootName);
    default: return 0;
  }
}

// The position of the first byte of `text` that its line in `role` would not
// read back, or npos when the text reads back as it is.
inline std::size_t firstUncarried(std::string_view text, TextRole role) {
  const auto bit = (unsigned char)(1u << unsigned(role));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((textBreaks((unsigned char)text[i]) & bit) != 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace vell::detail
