// Vellcompiler: converts a text source to a binary file ("-c") or back.
#include <new>

#include "command_line.hpp"
#include "console.hpp"
#include "run_compile.hpp"
#include "run_decompile.hpp"

namespace {

int run(int argc, char** argv) {
  vell::printBanner(vell::kTitleTwoWay);
  vell::writeConsole(vell::usageBlock());
  // With argc 0, argv + 1 would lie past the end of the range, so nothing is skipped then. The
  // views point into argv and copy no text.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::optional<vell::Invocation> invocation = vell::parseCommandLine(args);
  // Must not return: the next line dereferences `invocation`.
  if (!invocation) vell::stopWithUsageFault();
  const std::string& in = invocation->inputName;
  const std::string& out = invocation->outputName;
  const std::optional<vell::Fault> fault =
      invocation->compile ? vell::runCompile(in, out) : vell::runDecompile(in, out);
  if (fault) vell::stopWithFault(*fault);
  vell::printSuccess(in, out,
                     invocation->compile ? vell::Direction::compile : vell::Direction::decompile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    vell::stopWithFault(vell::Fault(vell::FaultKind::outOfMemory));
  }
}
