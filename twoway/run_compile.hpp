#pragma once
#include <string>

namespace vell {

// Compiles the text source `inputName` into the binary file `outputName` and
// reports success; every failure ends in a fatal stop. The output is written
// only once the whole conversion has succeeded, so after a failure an opened
// output file is empty.
[[noreturn]] void runCompile(const std::string& inputName, const std::string& outputName);

}  // namespace vell
