#pragma once
// vell.Document, vell.Group and vell.load: reading a binary file in place.

#include <pybind11/pybind11.h>

namespace vell::python {

void addDocument(pybind11::module_& module);

}  // namespace vell::python
