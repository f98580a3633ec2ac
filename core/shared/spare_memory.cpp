/*
 * Offers each block to the process-wide taker first; with none set, or one that returns false,
 * releases its pages.
 */
#include "spare_memory.hpp"

#include "files.hpp"

namespace vell {

namespace {
SpareMemoryTaker currentTaker = nullptr;
}  // namespace

void setSpareMemoryTaker(SpareMemoryTaker taker) { currentTaker = taker; }

void handOverSpareMemory(void* bytes, std::size_t size) {
  if (currentTaker != nullptr && currentTaker(bytes, size)) return;
  platform::releasePages(bytes, size);
}

}  // namespace vell
