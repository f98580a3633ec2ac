#pragma once
// A library fault as a Python exception: vell.Error (a ValueError) for a
// fault in the data, MemoryError for running out of memory, OSError for a
// file that could not be read.

#include <pybind11/pybind11.h>

#include "vell/fault.hpp"

namespace vell::python {

// Creates vell.Error and adds it to `module`.
void addError(pybind11::module_& module);

[[noreturn]] void raise(const Fault& fault);

}  // namespace vell::python
