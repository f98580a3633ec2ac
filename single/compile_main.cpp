// Vellcompile_SE: compiles the one file it is given into the same name + "b".
#include <new>
#include <string>

#include "console.hpp"
#include "run_compile.hpp"
#include "vell/naming.hpp"

// Prints the banner first, so it precedes any fault report, and treats a missing argument as an
// input that could not be opened. Faults come back from runCompile as values; running out of
// memory arrives as an exception.
int main(int argc, char** argv) {
  vell::printBanner(vell::kTitleCompileOnly);
  if (argc < 2) vell::stopWithFault(vell::Fault(vell::FaultKind::inputNotOpened));
  try {
    const std::string inputName = argv[1];
    const std::string outputName = vell::compiledName(inputName);
    if (auto fault = vell::runCompile(inputName, outputName)) vell::stopWithFault(*fault);
    vell::printSuccess(inputName, outputName, vell::Direction::compile);
    return 0;
  } catch (const std::bad_alloc&) {
    vell::stopWithFault(vell::Fault(vell::FaultKind::outOfMemory));
  }
}
