#pragma once
// The bytes of any object that offers them (bytes, bytearray, memoryview,
// mmap), held for as long as this handle lives. While the buffer is held its
// owner cannot resize or close it (a bytearray refuses to grow, an mmap to
// close), so the bytes stay where they are, also while the interpreter lock
// is let go.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

namespace vell::python {

class HeldBuffer {
 public:
  // Raises TypeError for an object without a buffer and BufferError for
  // one whose bytes are not contiguous.
  explicit HeldBuffer(pybind11::handle owner) {
    if (PyObject_GetBuffer(owner.ptr(), &view_, PyBUF_SIMPLE) != 0) {
      throw pybind11::error_already_set();
    }
  }
  HeldBuffer(const HeldBuffer&) = delete;
  HeldBuffer& operator=(const HeldBuffer&) = delete;
  // Needs the interpreter lock, like every release of a buffer.
  ~HeldBuffer() { PyBuffer_Release(&view_); }

  std::string_view bytes() const {
    return {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }
  // Whether its owner lets the bytes be written (a bytearray, a writable
  // memoryview or mmap), rather than only read (bytes, a read-only view).
  bool writable() const { return view_.readonly == 0; }

 private:
  Py_buffer view_{};
};

// Bytes that stay as they are while the library reads them with the
// interpreter lock let go: a read-only buffer held in place, a writable one
// copied first (with the lock held), so that another thread writing into it
// meanwhile cannot change what is being read.
class SteadyBytes {
 public:
  explicit SteadyBytes(pybind11::handle owner) {
    buffer_.emplace(owner);
    if (buffer_->writable()) {
      copy_.assign(buffer_->bytes());
      buffer_.reset();
    }
  }

  // Needs the interpreter lock to be destroyed, as HeldBuffer does.
  std::string_view bytes() const { return buffer_ ? buffer_->bytes() : std::string_view(copy_); }

 private:
  std::optional<HeldBuffer> buffer_;  // none for a copy
  std::string copy_;                  // the copy of a writable buffer
};

}  // namespace vell::python
