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
    // whole, and is mapped rather than copied where it can be. The program
    // owns the run: a file cut while it is decompiled reads as zeros past its
    // new end instead of ending the program, and the output is then dropped
    // as that of a file cut short.
    const std::optional<std::string_view> binary =
        input.readWhole(kMostBinaryBytes, FileAccess::map);
    if (!binary) return closeOutput(input.readFault(), output);
    std::optional<Fault> fault = decompile(*binary, output, Reading::lenient);
    if (input.wasCut()) fault = Fault(FaultKind::damagedOffsetPastEnd);
    return closeOutput(fault, output);
  } catch (const std::bad_alloc&) {
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
