#pragma once
// A growing array of plain values for the core's large tables: what
// std::vector offers for them, over a GrowableRegion, so that a large array
// grows without copying where the system allows (and one probed at random
// lies on large pages). New elements read as zero.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "page_memory.hpp"

namespace vell::detail {

template <class T>
class FlatArray {
  static_assert(std::is_trivially_copyable_v<T>, "its elements are moved as bytes");

 public:
  explicit FlatArray(PageUse use = PageUse::inOrder) : region_(use) {}
  FlatArray(FlatArray&& other) noexcept
      : region_(static_cast<GrowableRegion&&>(other.region_)), size_(other.size_) {
    other.size_ = 0;
  }
  FlatArray& operator=(FlatArray&& other) noexcept {
    region_ = static_cast<GrowableRegion&&>(other.region_);
    size_ = other.size_;
    other.size_ = 0;
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return static_cast<T*>(region_.data()); }
  const T* data() const { return static_cast<const T*>(region_.data()); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity()) reserve(size_ + 1);
    data()[size_++] = value;
  }
  void append(const T* first, const T* last) {
    const auto count = std::size_t(last - first);
    reserve(size_ + count);
    if (count != 0) std::memcpy(data() + size_, first, count * sizeof(T));
    size_ += count;
  }
  // Adds `count` elements for the caller to fill and gives the first.
  T* extend(std::size_t count) {
    reserve(size_ + count);
    T* first = data() + size_;
    size_ += count;
    return first;
  }
  // Grows to `count` elements, the new ones zero. Room beyond the old
  // capacity is zero already and is left untouched.
  void resizeZeroed(std::size_t count) {
    const std::size_t written = capacity();
    reserve(count);
    if (count > size_ && written > size_) {
      std::memset(data() + size_, 0, (std::min(count, written) - size_) * sizeof(T));
    }
    size_ = count;
  }
  void assign(std::size_t count, const T& value) {
    reserve(count);
    for (std::size_t i = 0; i < count; ++i) data()[i] = value;
    size_ = count;
  }
  void clear() { size_ = 0; }
  // Gives the memory back.
  void release() {
    region_.release();
    size_ = 0;
  }

  // Room for at least `count` elements, doubling as a vector does.
  void reserve(std::size_t count) {
    if (count <= capacity()) return;
    if (count > std::numeric_limits<std::size_t>::max() / 2 / sizeof(T)) throw std::bad_alloc();
    std::size_t elements = capacity() < 16 ? 16 : capacity() * 2;
    while (elements < count) elements *= 2;
    region_.growTo(elements * sizeof(T));
  }
  std::size_t capacity() const { return region_.bytes() / sizeof(T); }

 private:
  GrowableRegion region_;
  std::size_t size_ = 0;
};

}  // namespace vell::detail
