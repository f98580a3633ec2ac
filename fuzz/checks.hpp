#pragma once
// A broken promise in a fuzz target: the target says what broke and aborts,
// which libFuzzer reports as a crash and the replay test as a failure.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vell::fuzzing {

[[noreturn]] inline void fault(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", int(what.size()), what.data());
  std::abort();
}

inline void require(bool condition, std::string_view what) {
  if (!condition) fault(what);
}

}  // namespace vell::fuzzing
