/*
 * Replaces global operator new with a counting malloc, so a test can arm it, run code, then disarm
 * it and read the count.
 */
#include "failing_allocator.hpp"

#include <cstdlib>
#include <new>

#include "new_replaceable.hpp"

namespace {
bool armed = false;
std::uint64_t failAt = 0;
std::uint64_t made = 0;

void* allocate(std::size_t size) {
  // Counts before comparing, so the failing call is included: with failAt 2, the second call
  // throws and the third succeeds.
  if (armed && ++made == failAt) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhaustion.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

namespace vell::testing {

void failAllocation(std::uint64_t n) {
  made = 0;
  failAt = n;
  armed = true;
}

std::uint64_t stopFailing() {
  armed = false;
  return made;
}

}  // namespace vell::testing

#if VELL_NEW_REPLACEABLE
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Pairs with the malloc in allocate.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif
