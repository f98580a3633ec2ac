#pragma once
// Decompiling as one call: binary file bytes in, text source bytes out.

#include <optional>
#include <string_view>

#include "output/byte_sink.hpp"
#include "vell/fault.hpp"
#include "vell/reading.hpp"

namespace vell::detail {

// The whole file is checked before the first byte reaches `sink`: after a
// fault in the file, the sink has received nothing. Running out of memory is
// a fault.
// Read strictly, every string must also read back from its text line.
std::optional<Fault> decompileBinary(std::string_view file, ByteSink& sink, Reading reading);

}  // namespace vell::detail
