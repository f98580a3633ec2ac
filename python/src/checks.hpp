#pragma once
// vell.lint, vell.format, vell.check and vell.Diagnostic: the library's
// checks beyond the conversions.

#include <pybind11/pybind11.h>

namespace vell::python {

void addChecks(pybind11::module_& module);

}  // namespace vell::python
