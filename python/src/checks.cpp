#include "checks.hpp"

#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "held_buffer.hpp"
#include "vell/convert.hpp"
#include "vell/lint.hpp"
#include "vell/vell.h"

namespace vell::python {

namespace py = pybind11;

namespace {

// One finding, a library warning or a fault, as Python reads it. Line,
// column and position are None where they say nothing.
struct Diagnostic {
  std::string kind;
  std::string severity;  // "error" for a fault, "warning" for a warning
  std::string message;
  py::object line;
  py::object column;
  py::object position;
  // The mended line, for the kinds format mends, kept as lint gives it: its
  // spaces are written out only when `replacement` is read.
  std::optional<MendedLine> mended;
};

py::object placeOrNone(std::uint64_t place) {
  return place == 0 ? py::object(py::none()) : py::object(py::int_(place));
}

Diagnostic fromWarning(const Warning& warning) {
  return Diagnostic{
      std::string(warningKindName(warning.kind)),
      "warning",
      warning.message,
      placeOrNone(warning.line),
      placeOrNone(warning.column),
      placeOrNone(warning.position),
      warning.replacement.empty() ? std::nullopt : std::optional<MendedLine>(warning.replacement)};
}

Diagnostic fromFault(const Fault& fault) {
  return Diagnostic{faultKindName(fault.kind()),
                    "error",
                    // The fault's words and its reason, as the error says them; its
                    // place is in the fields.
                    fault.reason().empty() ? faultText(fault)
                                           : faultText(fault) + " (" + fault.reason() + ")",
                    placeOrNone(fault.line()),
                    py::none(),
                    placeOrNone(faultPosition(fault)),
                    std::nullopt};
}

// Runs `work` on the bytes of `data` with the interpreter lock let go; a
// writable buffer is read from a copy.
template <typename Work>
auto unlocked(py::handle data, Work work) {
  const SteadyBytes input(data);
  py::gil_scoped_release free;
  return work(input.bytes());
}

std::vector<Diagnostic> warningsOrRaise(const Result<std::vector<Warning>>& found) {
  if (!found) raise(found.fault());
  std::vector<Diagnostic> out;
  out.reserve(found->size());
  for (const Warning& warning : *found) out.push_back(fromWarning(warning));
  return out;
}

// Everything wrong with a text source or a binary file, faults included:
// the library's one check, as `vell check` gives it.
std::vector<Diagnostic> check(py::handle data) {
  Result<Findings> found =
      unlocked(data, [](std::string_view bytes) { return vell::check(bytes); });
  if (!found) raise(found.fault());
  std::vector<Diagnostic> out;
  if (found->fault) {
    if (!found->fault->isDataFault()) raise(*found->fault);
    out.push_back(fromFault(*found->fault));
  }
  for (const Warning& warning : found->warnings) out.push_back(fromWarning(warning));
  return out;
}

}  // namespace

void addChecks(py::module_& module) {
  py::class_<Diagnostic>(module, "Diagnostic",
                         "One finding of check, lint or verify: a fault (severity 'error')\n"
                         "or a warning. line and column count from 1 in a text source,\n"
                         "position is a byte position in a binary file; each is None where\n"
                         "it says nothing.")
      .def_readonly("kind", &Diagnostic::kind, "The finding's name, e.g. 'separator'.")
      .def_readonly("severity", &Diagnostic::severity, "'error' or 'warning'.")
      .def_readonly("message", &Diagnostic::message, "What is wrong, in words.")
      .def_readonly("line", &Diagnostic::line, "The line of the text source, from 1, or None.")
      .def_readonly("column", &Diagnostic::column,
                    "The column of the text source, from 1, or None.")
      .def_readonly("position", &Diagnostic::position,
                    "The byte position in a binary file, or None.")
      .def_property_readonly(
          "replacement",
          [](const Diagnostic& self) {
            return self.mended ? py::object(py::bytes(self.mended->text()))
                               : py::object(py::none());
          },
          "The line as format writes it (bytes, without a line end) where\n"
          "format mends it; None otherwise.")
      .def(
          "__repr__",
          [](const Diagnostic& self) {
            return "<vell.Diagnostic " + self.severity + " " + self.kind + " " +
                   py::repr(py::str(self.message)).cast<std::string>() + ">";
          },
          "__repr__(self, /)\n--\n\n<vell.Diagnostic severity kind 'message'>");
  module.attr("Diagnostic").attr("__module__") = "vell";

  module.def("check", &check, py::arg("data"),
             "vell.check: the library's check, the interpreter lock let go.");
  module.def(
      "lint",
      [](py::handle text) {
        return warningsOrRaise(unlocked(text, [](std::string_view b) { return lint(b); }));
      },
      py::arg("text"), "vell.lint: the library's lint, the interpreter lock let go.");
  module.def(
      "verify",
      [](py::handle binary) {
        return warningsOrRaise(unlocked(binary, [](std::string_view b) { return verify(b); }));
      },
      py::arg("binary"), "vell.verify: the library's verify, the interpreter lock let go.");
  module.def(
      "format",
      [](py::handle text) {
        Result<std::string> formatted =
            unlocked(text, [](std::string_view b) { return vell::format(b); });
        if (!formatted) raise(formatted.fault());
        return py::bytes(*formatted);
      },
      py::arg("text"), "vell.format: the library's format, the interpreter lock let go.");
}

}  // namespace vell::python
