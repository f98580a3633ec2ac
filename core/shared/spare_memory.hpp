#pragma once
// Memory whose contents a conversion no longer needs, such as the pages of a
// source text already read into the tree. By default its pages go back to the
// system. A program that carves its own allocations from large blocks may take
// such memory over instead and fill it with the tree, which spares the system
// clearing as many fresh pages.
//
// A taker may only be set by a program that never frees a buffer whose memory
// was handed over: from then on the memory is the taker's until the run ends.

#include <cstddef>

namespace vell {

// Takes over [bytes, bytes + size) whole; false when it cannot.
using SpareMemoryTaker = bool (*)(void* bytes, std::size_t size);

void setSpareMemoryTaker(SpareMemoryTaker taker);

// Hands the memory to the taker, or its pages back to the system.
void handOverSpareMemory(void* bytes, std::size_t size);

}  // namespace vell
