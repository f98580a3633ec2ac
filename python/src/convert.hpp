#pragma once
// vell.compile and vell.decompile.

#include <pybind11/pybind11.h>

namespace vell::python {

void addConversions(pybind11::module_& module);

}  // namespace vell::python
