#pragma once
// The bytes of any object that offers them (bytes, bytearray, memoryview,
// mmap), held for as long as this handle lives. While the buffer is held its
// owner cannot resize or close it (a bytearray refuses to grow, an mmap to
// close), so the bytes stay where they are, also while the interpreter lock
// is let go.

#include <pybind11/pybind11.h>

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

}  // namespace vell::python
