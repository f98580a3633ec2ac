#pragma once
// Strings between the library and Python. The library's strings are bytes;
// Python sees them as `str` decoded as UTF-8 with `surrogateescape`, so that
// encoding one back the same way gives the exact bytes, or as `bytes` when a
// document was opened with raw=True. Keys and names looked up may be either.

#include <pybind11/pybind11.h>

#include <string_view>

namespace vell::python {

inline pybind11::object toPython(std::string_view text, bool raw) {
  PyObject* made = raw ? PyBytes_FromStringAndSize(text.data(), Py_ssize_t(text.size()))
                       : PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "surrogateescape");
  if (made == nullptr) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<pybind11::object>(made);
}

// The bytes of a `str` or `bytes` argument, valid while this object lives.
class LookupText {
 public:
  explicit LookupText(pybind11::handle text) {
    const char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_Check(text.ptr())) {
      if (PyBytes_AsStringAndSize(text.ptr(), const_cast<char**>(&data), &size) != 0) {
        throw pybind11::error_already_set();
      }
    } else if (PyUnicode_Check(text.ptr())) {
      data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
      if (data == nullptr) {
        // A str holding lone surrogates (bytes that were not UTF-8) has no
        // UTF-8 form of its own: its original bytes are found again.
        PyErr_Clear();
        encoded_ = pybind11::reinterpret_steal<pybind11::object>(
            PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
        if (!encoded_) throw pybind11::error_already_set();
        data = PyBytes_AS_STRING(encoded_.ptr());
        size = PyBytes_GET_SIZE(encoded_.ptr());
      }
    } else {
      throw pybind11::type_error("expected str or bytes, not " +
                                 std::string(Py_TYPE(text.ptr())->tp_name));
    }
    bytes_ = std::string_view(data, std::size_t(size));
  }

  std::string_view bytes() const { return bytes_; }

 private:
  pybind11::object encoded_;
  std::string_view bytes_;
};

}  // namespace vell::python
