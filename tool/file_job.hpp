#pragma once
// One FILE's conversion, from reading its bytes to putting its output in
// place. Every job stands on its own: whatever goes wrong in it is its fault
// alone.
//
// Inputs are read as the programs read them: a text source (or JSON) piece
// by piece while its tree is built, a binary file whole, since its records
// link to each other by file offset.

#include <cstddef>
#include <optional>
#include <string_view>

#include "command_line.hpp"
#include "job_fault.hpp"
#include "job_plan.hpp"

namespace vell::tool {

// `warnings`: how many warnings `check` reported for the FILE, or 1 when
// `fmt` changed it.
std::optional<JobFault> runJob(const Request& request, const Job& job, std::size_t& warnings);

}  // namespace vell::tool
