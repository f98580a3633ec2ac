/*
 * Compiles one text file into one output file, reporting exhausted memory as a fault.
 */
#include "run_compile.hpp"

#include <new>

#include "compile/compile.hpp"
#include "open_files.hpp"

namespace vell {

std::optional<Fault> runCompile(const std::string& inputName, const std::string& outputName) {
  // Declared outside the try so that the handler can still close it.
  OutputFile output;
  try {
    ByteBuffer source;
    if (auto fault = openInputAndOutput(inputName, outputName, source, output)) return fault;
    return closeOutput(detail::compileText(source.data(), source.size(), output), output);
  } catch (const std::bad_alloc&) {
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
