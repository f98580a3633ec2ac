#pragma once
#include <optional>
#include <string>

#include "vell/fault.hpp"

namespace vell {

// The compile sequence of the console programs: reads the text source
// `inputName` whole, refuses an output that is the input itself, creates or
// empties `outputName`, and writes the binary file only once the whole text
// has been checked. After a fault an opened output file is left empty.
std::optional<Fault> runCompile(const std::string& inputName, const std::string& outputName);

}  // namespace vell
