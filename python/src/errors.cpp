#include "errors.hpp"

#include <string>
#include <string_view>

namespace vell::python {

namespace py = pybind11;

namespace {

PyObject* errorType = nullptr;  // vell.Error, kept for the module's life

}  // namespace

// Only data faults reach vell.Error; the rest are OSError or MemoryError.
std::string faultKindName(FaultKind kind) { return std::string(Fault(kind).kindName()); }

std::uint64_t faultPosition(const Fault& fault) { return fault.position(); }

std::string faultText(const Fault& fault) {
  constexpr std::string_view kPrefix = "Error: ";
  std::string text = fault.ownMessage();
  if (std::string_view(text).substr(0, kPrefix.size()) == kPrefix) text.erase(0, kPrefix.size());
  return text;
}

void addError(py::module_& module) {
  // Its attributes are set on every error vell raises; the class has none
  // of its own, so that none reads as a None where a str is promised.
  errorType = PyErr_NewExceptionWithDoc(
      "vell.Error",
      "A text or binary file the library refused. Its text says what and\n"
      "where, without the console programs' 'Error: ' prefix.\n\n"
      ">>> try:\n"
      "...     vell.compile(b'XMLB game {\\n   a {\\n{\\n}\\n}\\n}\\n')\n"
      "... except vell.Error as error:\n"
      "...     print(error, '|', error.kind, error.line)\n"
      "Check line 3 for indentation | indentation 3\n\n"
      "Every error vell raises has these set:\n"
      "kind      the fault's name, e.g. 'indentation' or 'damaged_pool_start'\n"
      "message   the text the console programs print for it\n"
      "line      the line of the text source where it shows, or None\n"
      "position  the byte position in the input where it shows, or None\n"
      "reason    what is at fault, in words (the string the text form cannot\n"
      "          carry), or None",
      PyExc_ValueError, nullptr);
  if (errorType == nullptr) throw py::error_already_set();
  module.add_object("Error", py::handle(errorType));
}

// The exception's text: the message without the console programs' "Error: ",
// with where the fault shows and why.
std::string describe(const Fault& fault) {
  std::string text = faultText(fault);
  const std::string line = "line " + std::to_string(fault.line());
  if (fault.line() != 0 && text.find(line) == std::string::npos) text += " (" + line + ")";
  if (faultPosition(fault) != 0) text += " at byte " + std::to_string(faultPosition(fault));
  if (!fault.reason().empty()) text += " (" + fault.reason() + ")";
  return text;
}

void raise(const Fault& fault, const py::object& filename) {
  const std::string message = fault.message();
  if (fault.kind() == FaultKind::outOfMemory) {
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw py::error_already_set();
  }
  if (!fault.isDataFault()) {
    // OSError(errno, text, filename) becomes FileNotFoundError,
    // PermissionError, ... with .filename set.
    const py::object osError = py::reinterpret_borrow<py::object>(PyExc_OSError);
    py::object error = fault.systemError() != 0
                           ? osError(fault.systemError(), fault.reason(), filename)
                           : osError(describe(fault));
    if (fault.systemError() == 0) error.attr("filename") = filename;
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
  }
  py::object error = py::reinterpret_borrow<py::object>(errorType)(describe(fault));
  error.attr("reason") = fault.reason().empty() ? py::object(py::none()) : py::str(fault.reason());
  error.attr("kind") = faultKindName(fault.kind());
  error.attr("message") = message;
  error.attr("line") = fault.line() == 0 ? py::object(py::none()) : py::int_(fault.line());
  const std::uint64_t position = faultPosition(fault);
  error.attr("position") = position == 0 ? py::object(py::none()) : py::int_(position);
  PyErr_SetObject(errorType, error.ptr());
  throw py::error_already_set();
}

}  // namespace vell::python
