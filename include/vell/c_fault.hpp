#pragma once
// A C++ fault as the C interface reports it, for a front end that adds C
// functions of its own beside the library's (the page's JSON export).
//
// Compiles as C++17.

#include <optional>

#include "fault.hpp"
#include "vell.h"

namespace vell {

// Fills `*out` (when not null) for `fault`, or for success when there is
// none, and gives the code: exactly what the library's own C functions give.
vell_code reportToC(const std::optional<Fault>& fault, vell_fault* out);

}  // namespace vell
