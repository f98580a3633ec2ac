#pragma once
// The command line of the two-way converter:
//   Vellcompiler [-c | -d] IN_FILE OUT_FILE
// "-c" (as argument 1 or 2) compiles; otherwise the program decompiles. A
// "-d" only moves the names one place on and never clears a "-c".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

struct Invocation {
  bool compile = false;
  std::string inputName;
  std::string outputName;
};

// `args` excludes the program name. Empty when the names would lie past the
// last argument.
std::optional<Invocation> parseCommandLine(const std::vector<std::string_view>& args);

// The usage block written after the banner on every run.
std::string_view usageBlock();

}  // namespace vell
