// Memory for the programs: one run converts one file and then ends, so small
// allocations are carved from large blocks and never handed back one by one.
// That removes the allocator's bookkeeping from the millions of small lists a
// large tree holds, and lets each block ask for large pages, so that filling
// fresh memory costs a fraction of the page faults. Large allocations (the
// file buffers, the longest lists) still go to the system allocator and are
// freed as usual, but ask for large pages too.
//
// Spare memory that a conversion hands over (the pages of a source already
// read) is carved first: its pages are in place already, where a fresh block
// would first have to be cleared by the system.
//
// Linked into the three programs only; tests and fuzz targets keep the
// standard allocator, and so do sanitizer builds, which watch it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

#include "shared/files.hpp"
#include "shared/spare_memory.hpp"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{32} << 20;
// Blocks start on a large-page boundary, so that every part of them can be
// a large page rather than the ragged ends falling back to small ones.
constexpr std::size_t kBlockAlignment = std::size_t{2} << 20;
constexpr std::size_t kLargeBytes = std::size_t{1} << 20;  // served by malloc
constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

struct Block {
  char* begin;
  char* end;
};

// Where small allocations are carved from: the latest spare memory taken
// over, then the latest block of the program's own.
struct Carving {
  char* next = nullptr;
  char* limit = nullptr;

  void* take(std::size_t size) {
    if (std::size_t(limit - next) < size) return nullptr;
    void* bytes = next;
    next += size;
    return bytes;
  }
};

// The memory carved from so far, own blocks and spare ranges; a run needs a
// few hundred at most.
constexpr std::size_t kMaxBlocks = 4096;
Block blocks[kMaxBlocks];
std::size_t blockCount = 0;
Carving spare;
Carving own;

bool fromBlock(const void* pointer) {
  const char* p = static_cast<const char*>(pointer);
  for (std::size_t i = blockCount; i-- > 0;) {
    if (p >= blocks[i].begin && p < blocks[i].end) return true;
  }
  return false;
}

char* alignUp(char* p) {
  const auto value = reinterpret_cast<std::uintptr_t>(p);
  return reinterpret_cast<char*>((value + kAlignment - 1) & ~std::uintptr_t(kAlignment - 1));
}

// Never freed: a block lives until the run ends.
char* newBlock() {
#if defined(_WIN32)
  return static_cast<char*>(_aligned_malloc(kBlockBytes, kBlockAlignment));
#else
  return static_cast<char*>(std::aligned_alloc(kBlockAlignment, kBlockBytes));
#endif
}

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size >= kLargeBytes || blockCount == kMaxBlocks) {
    void* bytes = std::malloc(size);
    if (!bytes) throw std::bad_alloc();
    vell::platform::preferLargePages(bytes, size);
    return bytes;
  }
  size = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (void* bytes = spare.take(size)) return bytes;
  if (void* bytes = own.take(size)) return bytes;
  char* block = newBlock();
  if (!block) throw std::bad_alloc();
  vell::platform::preferLargePages(block, kBlockBytes);
  blocks[blockCount++] = {block, block + kBlockBytes};
  own = {block, block + kBlockBytes};
  return own.take(size);
}

void release(void* pointer) noexcept {
  if (pointer && !fromBlock(pointer)) std::free(pointer);
}

bool takeSpareMemory(void* bytes, std::size_t size) {
  // One slot stays free for the program's own next block.
  if (blockCount + 1 >= kMaxBlocks) return false;
  char* begin = static_cast<char*>(bytes);
  blocks[blockCount++] = {begin, begin + size};
  spare = {alignUp(begin), begin + size};
  if (spare.next > spare.limit) spare.next = spare.limit;
  return true;
}

[[maybe_unused]] const bool spareMemoryTaken = (vell::setSpareMemoryTaker(&takeSpareMemory), true);

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
