/*
 * Storage grows to exactly the capacity asked and never shrinks.
 */
#include "byte_buffer.hpp"

#include <cstring>

namespace vell {

void ByteBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<char[]> bigger(new char[capacity]);
  // bytes_ may still be null when nothing is held.
  if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), size_);
  bytes_ = std::move(bigger);
  capacity_ = capacity;
}

void ByteBuffer::resize(std::size_t size) {
  reserve(size);
  size_ = size;
}

}  // namespace vell
