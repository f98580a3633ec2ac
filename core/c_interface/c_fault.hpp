#pragma once
// A library fault as the C interface reports it, for front ends that add C
// functions of their own next to the library's (the web page's JSON export).

#include <optional>

#include "vell/fault.hpp"
#include "vell/vell.h"

namespace vell::detail {

// Fills `*out` (when not null) for `fault`, or for success when there is
// none, and gives the code.
vell_code reportToC(const std::optional<Fault>& fault, vell_fault* out);

}  // namespace vell::detail
