#pragma once
// The one way `vell` writes to standard error: whatever standard output
// holds goes out first, so that lines stay in the order they were made.

#include <cstdio>
#include <string_view>

namespace vell::tool {

inline void writeError(std::string_view text) {
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace vell::tool
