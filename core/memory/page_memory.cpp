#include "page_memory.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

// Under the address checker every region comes from the C allocator, so
// that the checker sees reads and writes past an array's end.
#if defined(__SANITIZE_ADDRESS__)
#define VELL_PAGES_FROM_SYSTEM 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELL_PAGES_FROM_SYSTEM 0
#endif
#endif
#if !defined(VELL_PAGES_FROM_SYSTEM)
#if defined(__linux__)
#define VELL_PAGES_FROM_SYSTEM 1
#else
#define VELL_PAGES_FROM_SYSTEM 0
#endif
#endif

#if VELL_PAGES_FROM_SYSTEM
#include <sys/mman.h>
#endif

namespace vell::detail {

namespace {

// The C allocator's block at `region` (or none) grown to `newBytes`, the new
// bytes zero.
void* growHeapBlock(void* region, std::size_t oldBytes, std::size_t newBytes) {
  void* grown = std::realloc(region, newBytes);
  if (grown == nullptr) throw std::bad_alloc();
  std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
  return grown;
}

// A zeroed region of `bytes` (more than zero); its bytes grown to `newBytes`
// with the new ones zero, possibly at a new address; its release. The first
// two throw std::bad_alloc when the system refuses, leaving what was there.
#if VELL_PAGES_FROM_SYSTEM

void* allocatePages(std::size_t bytes, PageUse use) {
  void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  // Only a hint: without large pages the region works the same.
  if (use == PageUse::atRandom) madvise(region, bytes, MADV_HUGEPAGE);
  return region;
}

void* growPages(void* region, std::size_t oldBytes, std::size_t newBytes, PageUse use) {
  // A fresh region, placed by the system where large pages fit, takes the
  // old region's pages at its start; its remaining pages are still zero.
  void* grown = allocatePages(newBytes, use);
  void* moved = mremap(region, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, grown);
  if (moved == MAP_FAILED) {
    std::memcpy(grown, region, oldBytes);
    munmap(region, oldBytes);
  }
  return grown;
}

void freePages(void* region, std::size_t bytes) noexcept { munmap(region, bytes); }

#else

void* allocatePages(std::size_t bytes, PageUse) {
  void* region = std::calloc(bytes, 1);
  if (region == nullptr) throw std::bad_alloc();
  return region;
}

void* growPages(void* region, std::size_t oldBytes, std::size_t newBytes, PageUse) {
  return growHeapBlock(region, oldBytes, newBytes);
}

void freePages(void* region, std::size_t) noexcept { std::free(region); }

#endif

}  // namespace

void GrowableRegion::growTo(std::size_t bytes) {
  if (bytes < kPagedBytes) {
    data_ = growHeapBlock(data_, bytes_, bytes);
  } else if (bytes_ < kPagedBytes) {
    void* paged = allocatePages(bytes, use_);
    if (bytes_ != 0) std::memcpy(paged, data_, bytes_);
    std::free(data_);
    data_ = paged;
  } else {
    data_ = growPages(data_, bytes_, bytes, use_);
  }
  bytes_ = bytes;
}

void GrowableRegion::release() noexcept {
  if (bytes_ < kPagedBytes) {
    std::free(data_);
  } else {
    freePages(data_, bytes_);
  }
  data_ = nullptr;
  bytes_ = 0;
}

}  // namespace vell::detail
