#pragma once
// A C++ fault and bytes as the C interface hands them over, for a front end
// that adds C functions of its own beside the library's (the page's JSON
// export).
//
// Compiles as C++17.

#include <optional>
#include <string_view>

#include "export.h"
#include "fault.hpp"
#include "vell.h"

namespace vell {

// Fills `*out` (when not null) for `fault`, or for success when there is
// none, and gives the code: exactly what the library's own C functions give.
VELL_API vell_code reportToC(const std::optional<Fault>& fault, vell_fault* out);

// Copies `bytes` into one malloc'd block handed over as `*out` (when not
// null; vell_bytes_free gives it back), as the library's own C functions
// hand over what they made: VELL_OK, or the out-of-memory fault.
VELL_API vell_code handOverToC(std::string_view bytes, vell_bytes* out, vell_fault* fault);

}  // namespace vell
