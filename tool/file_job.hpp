#pragma once
// One FILE's conversion, from reading its bytes to putting its output in
// place. Every job stands on its own: whatever goes wrong in it is its fault
// alone.

#include <optional>
#include <string_view>

#include "command_line.hpp"
#include "job_plan.hpp"
#include "vell/fault.hpp"

namespace vell::tool {

std::optional<Fault> runJob(Command command, const Job& job);

// True when `bytes` start with the header of a binary file; `check` reads
// such a file as a binary file and anything else as a text source.
bool startsWithBinaryHeader(std::string_view bytes);

}  // namespace vell::tool
