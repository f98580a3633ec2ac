// Replaces the program's operator new and delete with ones that count into
// vell::testing::heapCount. Each block carries its size in front of it.

#include "heap_count.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vell::testing {
HeapCount heapCount;
}  // namespace vell::testing

#if VELL_NEW_REPLACEABLE
namespace {
constexpr std::size_t kBlockHeader = 16;  // keeps the blocks 16-byte aligned
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + kBlockHeader);
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  vell::testing::HeapCount& count = vell::testing::heapCount;
  count.liveBytes += size;
  count.allocatedBytes += size;
  count.peakBytes = std::max(count.peakBytes, count.liveBytes);
  ++count.allocations;
  return static_cast<char*>(block) + kBlockHeader;
}

void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kBlockHeader;
  std::size_t size;
  std::memcpy(&size, block, sizeof size);
  vell::testing::heapCount.liveBytes -= size;
  std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

// The non-throwing forms too (std::stable_sort's buffer takes one): where a
// sanitizer's runtime defines them, they would hand out blocks without the
// size in front, which the delete above then misreads.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept { operator delete(pointer); }
#endif
