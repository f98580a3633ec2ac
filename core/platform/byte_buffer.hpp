#pragma once
// A growable byte buffer that, unlike std::vector<char>, does not zero the
// bytes it is about to be filled with: a whole input file is read into one.

#include <cstddef>
#include <memory>
#include <string_view>

namespace vell {

class ByteBuffer {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {bytes_.get(), size_}; }

  // Makes room for at least `capacity` bytes, keeping the current contents.
  void reserve(std::size_t capacity);
  // Sets the size; bytes beyond the old size are left as they are.
  void resize(std::size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vell
