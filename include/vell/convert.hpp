#pragma once
// Converting in memory, both ways, with the same bytes as the programs write.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export.h"
#include "fault.hpp"
#include "reading.hpp"

namespace vell {

// The bytes of a text source, exactly as read from a file (carriage returns
// are dropped and a 0x1A byte ends the text here), to the bytes of its
// binary file.
VELL_API Result<std::string> compile(std::string_view text);

// The bytes of a binary file to the text source the programs write for it
// (carriage return + line feed line ends). Read strictly (see Reading), a
// damaged file is a fault, and so is a name, key or value that its text line
// would not read back as the same string: the text then always compiles back
// to the same file. Reading::lenient gives the programs' text for any file
// they read.
VELL_API Result<std::string> decompile(std::string_view binary, Reading reading = Reading::strict);

// Memory that the caller provides for a conversion's output, such as the
// storage of an object of its own language or allocator: asked once, with
// the output's exact size, before the first byte is written.
class VELL_API OutputMemory {
 public:
  virtual ~OutputMemory() = default;
  // Where `size` bytes of output go, or null when that much cannot be had
  // (the conversion then ends with FaultKind::outOfMemory).
  virtual char* take(std::uint64_t size) = 0;
};

// The same conversions, writing the output straight into `into`: no copy of
// it is made. After a fault the memory taken, if any, holds no complete output.
// compileInto reads a large text on up to `threads` threads, as
// compile(text, sink, threads) does.
[[nodiscard]] VELL_API std::optional<Fault> compileInto(std::string_view text, OutputMemory& into,
                                                        unsigned threads = 0);
[[nodiscard]] VELL_API std::optional<Fault> decompileInto(std::string_view binary,
                                                          OutputMemory& into,
                                                          Reading reading = Reading::strict);

}  // namespace vell
