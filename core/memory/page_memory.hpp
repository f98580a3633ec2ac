#pragma once
// Memory for the core's large flat arrays, taken from the system in whole
// pages. Where the system allows (Linux, outside the address checker), a
// region grows by moving its pages, not by copying its bytes, and a table
// probed at random asks for large pages, which keep it within reach of the
// address cache. Arrays filled in order keep small pages: they miss that
// cache seldom, and a fresh large page can cost many times more to clear
// (README, Benchmarks). Elsewhere the C library's allocator serves. Every
// region reads as zeros until written.

#include <cstddef>

namespace vell::detail {

// How a region's bytes are reached: in the order they were written, or at
// random all over it (a hash table).
enum class PageUse { inOrder, atRandom };

// An owned region that grows, keeping its bytes and zeroing the new ones.
// A small region comes from the C library's allocator, so that small inputs
// cost no system calls; from kPagedBytes on it is whole pages.
class GrowableRegion {
 public:
  static constexpr std::size_t kPagedBytes = std::size_t{1} << 20;

  explicit GrowableRegion(PageUse use = PageUse::inOrder) : use_(use) {}
  // The moved-from region is empty and keeps its use.
  GrowableRegion(GrowableRegion&& other) noexcept
      : data_(other.data_), bytes_(other.bytes_), use_(other.use_) {
    other.data_ = nullptr;
    other.bytes_ = 0;
  }
  GrowableRegion& operator=(GrowableRegion&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      bytes_ = other.bytes_;
      use_ = other.use_;
      other.data_ = nullptr;
      other.bytes_ = 0;
    }
    return *this;
  }
  ~GrowableRegion() { release(); }

  void* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }
  // Grows to `bytes` (more than now). Throws std::bad_alloc, leaving the
  // region as it was.
  void growTo(std::size_t bytes);
  void release() noexcept;

 private:
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  PageUse use_;
};

}  // namespace vell::detail
