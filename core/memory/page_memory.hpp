#pragma once
// Memory for the core's large flat arrays, taken from the system in whole
// pages. Where the system allows (Linux, outside the address checker), a
// region asks for large pages, which are cleared and mapped once per 2 MiB
// instead of once per 4 KiB and keep a table probed at random within reach
// of the address cache; and a region grows by moving its pages, not by
// copying its bytes. Elsewhere the C library's allocator serves. Every
// region reads as zeros until written.

#include <cstddef>

namespace vell::detail {

// An owned region that grows, keeping its bytes and zeroing the new ones.
// A small region comes from the C library's allocator, so that small inputs
// cost no system calls; from kPagedBytes on it is whole pages.
class GrowableRegion {
 public:
  static constexpr std::size_t kPagedBytes = std::size_t{1} << 20;

  GrowableRegion() = default;
  GrowableRegion(GrowableRegion&& other) noexcept : data_(other.data_), bytes_(other.bytes_) {
    other.data_ = nullptr;
    other.bytes_ = 0;
  }
  GrowableRegion& operator=(GrowableRegion&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      bytes_ = other.bytes_;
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
};

}  // namespace vell::detail
