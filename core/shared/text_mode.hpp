#pragma once
// Text-mode reading, done by the project itself so that every platform reads
// the same text: every carriage return byte is dropped and the text ends at
// the first 0x1A byte.

#include <cstddef>

namespace vell {

// Translates `size` bytes in place; returns the new size.
std::size_t applyTextModeOnRead(char* bytes, std::size_t size);

}  // namespace vell
