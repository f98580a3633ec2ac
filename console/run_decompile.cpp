#include "run_decompile.hpp"

#include <new>

#include "open_files.hpp"
#include "vell/stream.hpp"

namespace vell {

std::optional<Fault> runDecompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  try {
    InputFile input;
    if (auto fault = openInputAndOutput(inputName, outputName, input, output)) return fault;
    // Records link to each other by file offset: the binary file is needed
    // whole, and is mapped rather than copied where it can be.
    const std::optional<std::string_view> binary = input.readWhole();
    if (!binary) return closeOutput(Fault(FaultKind::inputNotOpened), output);
    return closeOutput(decompile(*binary, output, Reading::lenient), output);
  } catch (const std::bad_alloc&) {
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
