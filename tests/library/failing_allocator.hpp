#pragma once
// A global allocator for this test program that can be told to fail: while
// armed, the Nth allocation from then on throws std::bad_alloc.

#include <cstdint>

namespace vell::testing {

// Arms the allocator: allocation number `n` (1 for the next one) fails.
void failAllocation(std::uint64_t n);
// Disarms it; gives how many allocations were made while it was armed.
std::uint64_t stopFailing();

}  // namespace vell::testing
