#pragma once
// The one way `vell` writes to standard error: whatever standard output
// holds goes out first, so that lines stay in the order they were made.

#include <cstdio>
#include <string>
#include <string_view>

namespace vell::tool {

// A file name, path, key or argument as a message shows it: a line end, a
// tab or another control byte written escaped ("\n", "\r", "\t", "\x1b"), so
// that every message stays one line of a log. Everything else, backslashes
// included (Windows paths), is shown as it is.
inline std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

inline void writeError(std::string_view text) {
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace vell::tool
