#include "convert.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
// interpreter lock let go: other threads run meanwhile, and neither they nor
// the buffer's owner change the bytes under the conversion.
template <typename Convert>
py::bytes convertBytes(py::handle data, Convert convert) {
  const SteadyBytes input(data);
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
        return convertBytes(data, [](std::string_view text, OutputMemory& into) {
          return compileInto(text, into);
        });
      },
      py::arg("data"), "vell.compile: the conversion, the interpreter lock let go.");
  module.def(
      "decompile",
      [](py::handle data, bool strict) {
        const Reading reading = readingOf(strict);
        return convertBytes(data, [reading](std::string_view binary, OutputMemory& into) {
          return decompileInto(binary, into, reading);
        });
      },
      py::arg("data"), py::kw_only(), py::arg("strict") = true,
      "vell.decompile: the conversion, the interpreter lock let go.");
}

}  // namespace vell::python
