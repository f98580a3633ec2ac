#pragma once
#include <string>

namespace vell {

// Decompiles the binary file `inputName` into the text source `outputName` and
// reports success; every failure ends in a fatal stop, leaving an opened
// output file empty.
[[noreturn]] void runDecompile(const std::string& inputName, const std::string& outputName);

}  // namespace vell
