// The Python module vell: the library's conversions and in-place reading.

#include <pybind11/pybind11.h>

#include "checks.hpp"
#include "convert.hpp"
#include "document.hpp"
#include "errors.hpp"
#include "vell/version.hpp"

// Fills the module on import. The options object acts on definitions made while it lives, so
// generated signatures are switched off before the add functions run, each of which registers its
// own names.
PYBIND11_MODULE(_vell, module) {
  pybind11::options options;
  options.disable_function_signatures();
  module.doc() = "Converts text trees to compact binary files and back, and reads binary files in place.";
  module.attr("__version__") = vell::kVersionText;
  vell::python::addError(module);
  vell::python::addConversions(module);
  vell::python::addDocument(module);
  vell::python::addChecks(module);
}
