#include "convert.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "held_buffer.hpp"
#include "vell/convert.hpp"

namespace vell::python {

namespace py = pybind11;

namespace {

// A bytes object of the output's exact size, made when the library asks for
// it; the library writes the output straight into it.
class BytesMemory final : public OutputMemory {
 public:
  char* take(std::uint64_t size) override {
    if (size > std::uint64_t(PY_SSIZE_T_MAX)) return nullptr;
    py::gil_scoped_acquire locked;
    PyObject* made = PyBytes_FromStringAndSize(nullptr, Py_ssize_t(size));
    if (made == nullptr) {
      PyErr_Clear();
      return nullptr;
    }
    bytes_ = py::reinterpret_steal<py::bytes>(made);
    return PyBytes_AS_STRING(made);
  }
  // Only with the interpreter lock held.
  py::bytes release() { return std::move(bytes_); }

 private:
  py::bytes bytes_;
};

// Runs one of the library's conversions on the bytes of `data` with the
// interpreter lock let go: other threads run meanwhile, and the buffer held
// keeps its owner from resizing it under the conversion.
template <typename Convert>
py::bytes convertBytes(py::handle data, Convert convert) {
  const HeldBuffer input(data);
  BytesMemory output;
  std::optional<Fault> fault;
  {
    py::gil_scoped_release unlocked;
    fault = convert(input.bytes(), output);
  }
  py::bytes made = output.release();
  if (fault) raise(*fault);
  return made;
}

}  // namespace

void addConversions(py::module_& module) {
  module.def(
      "compile",
      [](py::handle data) {
        return convertBytes(data, [](std::string_view text, OutputMemory& into) { return compileInto(text, into); });
      },
      py::arg("data"),
      "compile(data) -> bytes\n\n"
      "The bytes of a text source (any bytes-like object: bytes, bytearray,\n"
      "memoryview, mmap) to the bytes of its binary file, exactly as the\n"
      "programs write them. Raises vell.Error for a malformed text. Other\n"
      "threads run while it works.");
  module.def(
      "decompile",
      [](py::handle data, bool strict) {
        const Reading reading = readingOf(strict);
        return convertBytes(data, [reading](std::string_view binary, OutputMemory& into) {
          return decompileInto(binary, into, reading);
        });
      },
      py::arg("data"), py::kw_only(), py::arg("strict") = true,
      "decompile(data, *, strict=True) -> bytes\n\n"
      "The bytes of a binary file (any bytes-like object) to its text source,\n"
      "exactly as the programs write it (CR LF line ends). Raises vell.Error\n"
      "for a damaged file (an offset that names no string, a link that leads\n"
      "nowhere, a file cut short: error.position says where) and for a string\n"
      "its text line would not read back. strict=False reads and writes as the\n"
      "programs do instead. Other threads run while it works.");
}

}  // namespace vell::python
