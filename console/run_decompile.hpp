#pragma once
#include <optional>
#include <string>

#include "vell/fault.hpp"

namespace vell {

// The decompile sequence of the console programs, the same way round as
// runCompile: after a fault an opened output file is left empty.
std::optional<Fault> runDecompile(const std::string& inputName, const std::string& outputName);

}  // namespace vell
