#include "run_decompile.hpp"

#include <new>

#include "decompile/decompile.hpp"
#include "open_files.hpp"

namespace vell {

std::optional<Fault> runDecompile(const std::string& inputName, const std::string& outputName) {
  OutputFile output;
  try {
    ByteBuffer binary;
    if (auto fault = openInputAndOutput(inputName, outputName, binary, output)) return fault;
    return closeOutput(detail::decompileBinary(binary.view(), output), output);
  } catch (const std::bad_alloc&) {
    // Unwinding has already destroyed `binary` here, while `output` is still alive.
    return closeOutput(Fault(FaultKind::outOfMemory), output);
  }
}

}  // namespace vell
