#pragma once
// Decompiling as one call: binary file bytes in, text source bytes out.

#include <optional>
#include <string_view>

#include "output/byte_sink.hpp"
#include "vell/fault.hpp"
#include "vell/reading.hpp"

namespace vell::detail {

// The whole file is checked before the first byte reaches `sink` (or, for a
// sink that drops its bytes after a fault, while they are written): after a
// fault in the file, the sink has received nothing that is kept. Running out
// of memory is a fault. Read strictly, the file must be sound and every
// string must read back from its text line; read leniently, as the programs
// read.
std::optional<Fault> decompileBinary(std::string_view file, ByteSink& sink, Reading reading);

}  // namespace vell::detail
