#pragma once
// This test program's heap as its own operator new and delete count it
// (heap_count.cpp, linked into the test programs that measure memory): the
// bytes held now, the most held at once, every byte asked for, and the calls.

#include <cstddef>

#include "new_replaceable.hpp"

namespace vell::testing {

struct HeapCount {
  std::size_t liveBytes = 0;
  std::size_t peakBytes = 0;
  std::size_t allocations = 0;
  std::size_t allocatedBytes = 0;
};

extern HeapCount heapCount;

// False where operator new cannot be replaced (new_replaceable.hpp).
inline constexpr bool kHeapCounted = kNewReplaceable;

}  // namespace vell::testing
