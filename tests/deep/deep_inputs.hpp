#pragma once
// Inputs nested far deeper than any call stack could follow, made at test
// time (the largest is 16 MB, too big to keep in the repository).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vell::testing {

inline constexpr std::uint32_t kNoLinkWord = 0xFFFFFFFFu;

inline void appendWord(std::string& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes += char((word >> shift) & 0xFF);
}

// A binary file of `levels` groups, each the only child of the one before,
// all named `name` and without attributes: every record names the pool start,
// has no sibling, links its first child right behind itself (except the
// last) and counts no attributes; the pool is the one name. This is exactly
// what the compiler writes for such a chain.
inline std::string chainBinary(std::size_t levels, std::string_view name = "g") {
  std::string bytes;
  bytes.reserve(8 + 16 * levels + name.size() + 1);
  appendWord(bytes, 0x11B1);
  appendWord(bytes, 1);
  const std::uint32_t poolStart = std::uint32_t(8 + 16 * levels);
  for (std::size_t i = 0; i < levels; ++i) {
    const std::uint32_t position = std::uint32_t(8 + 16 * i);
    appendWord(bytes, poolStart);
    appendWord(bytes, kNoLinkWord);
    appendWord(bytes, i + 1 < levels ? position + 16 : kNoLinkWord);
    appendWord(bytes, 0);
  }
  bytes += name;
  bytes += '\0';
  return bytes;
}

// The same chain as the text writer writes it, line ends as CR LF.
inline std::string chainText(std::size_t levels, std::string_view name = "g") {
  std::string text = "XMLB ";
  text += name;
  text += " {\r\n";
  for (std::size_t depth = 1; depth < levels; ++depth) {
    text.append(3 * depth, ' ');
    text += name;
    text += " {\r\n";
  }
  for (std::size_t depth = levels - 1; depth >= 1; --depth) {
    text.append(3 * depth, ' ');
    text += "}\r\n\r\n";
  }
  text += "}\r\n";
  return text;
}

}  // namespace vell::testing
