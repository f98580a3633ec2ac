// Velldecompile_SE: decompiles the one file it is given into the same name
// less its last character, undoing the naming of Vellcompile_SE.
#include <new>
#include <string>

#include "console.hpp"
#include "run_decompile.hpp"
#include "vell/naming.hpp"

int main(int argc, char** argv) {
  vell::printBanner(vell::kTitleDecompileOnly);
  if (argc < 2) vell::stopWithFault(vell::Fault(vell::FaultKind::inputNotOpened));
  try {
    const std::string inputName = argv[1];
    const std::string outputName = vell::decompiledName(inputName);
    if (auto fault = vell::runDecompile(inputName, outputName)) vell::stopWithFault(*fault);
    vell::printSuccess(inputName, outputName, vell::Direction::decompile);
    return 0;
  } catch (const std::bad_alloc&) {
    vell::stopWithFault(vell::Fault(vell::FaultKind::outOfMemory));
  }
}
