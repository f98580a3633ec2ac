#pragma once
// Converting in memory, both ways, with the same bytes as the programs write.

#include <string>
#include <string_view>

#include "fault.hpp"

namespace vell {

// The bytes of a text source, exactly as read from a file (carriage returns
// are dropped and a 0x1A byte ends the text here), to the bytes of its
// binary file.
Result<std::string> compile(std::string_view text);

// The bytes of a binary file to the text source the programs write for it
// (carriage return + line feed line ends).
Result<std::string> decompile(std::string_view binary);

}  // namespace vell
