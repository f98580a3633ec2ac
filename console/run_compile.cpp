#include "run_compile.hpp"

#include <new>

#include "open_files.hpp"
#include "vell/stream.hpp"

namespace vell {

std::optional<Fault> runCompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  try {
    InputFile input;
    if (auto fault = openInputAndOutput(inputName, outputName, input, output)) return fault;
    // The text is read through one buffer while the tree is built: it is
    // never whole in memory.
    return closeOutput(compile(input, output), output);
  } catch (const std::bad_alloc&) {
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
