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
