// Vellcompiler: converts a text source to a binary file ("-c") or back.
#include "command_line.hpp"
#include "run_compile.hpp"
#include "run_decompile.hpp"
#include "shared/console.hpp"
#include "shared/messages.hpp"

int main(int argc, char** argv) {
  vell::printBanner(vell::kTitleTwoWay);
  vell::writeConsole(vell::usageBlock());
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::optional<vell::Invocation> invocation = vell::parseCommandLine(args);
  if (!invocation) vell::fatalStop(vell::msg::kIncorrectUsage, vell::Layout::spaced);
  if (invocation->compile) {
    vell::runCompile(invocation->inputName, invocation->outputName);
  } else {
    vell::runDecompile(invocation->inputName, invocation->outputName);
  }
  return 0;
}
