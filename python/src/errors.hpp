#pragma once
// A library fault as a Python exception: vell.Error (a ValueError) for a
// fault in the data, MemoryError for running out of memory, OSError for a
// file that could not be read.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "vell/fault.hpp"
#include "vell/reading.hpp"

namespace vell::python {

// Creates vell.Error and adds it to `module`.
void addError(pybind11::module_& module);

// The reading of a `strict=` argument.
inline Reading readingOf(bool strict) { return strict ? Reading::strict : Reading::lenient; }

// `filename`: the file a system fault concerns, for OSError.filename.
[[noreturn]] void raise(const Fault& fault, const pybind11::object& filename = pybind11::none());

// The kind's name as Python code compares it (err.kind == "indentation").
std::string faultKindName(FaultKind kind);

// What is wrong, in words: the fault's message without the console
// programs' "Error: " (str(vell.Error) and a Diagnostic's message).
std::string faultText(const Fault& fault);

// The byte position in a binary file where the fault shows; 0 where none.
std::uint64_t faultPosition(const Fault& fault);

}  // namespace vell::python
