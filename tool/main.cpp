// vell: converts text sources and binary files for scripts and build systems.
#include <string>
#include <vector>

#include "command_line.hpp"
#include "interrupt.hpp"
#include "language_server.hpp"
#include "output_platform.hpp"
#include "run_tool.hpp"

int main(int argc, char** argv) {
  vell::tool::platform::useBinaryStandardStreams();
  vell::tool::interrupt::install();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (vell::tool::isLanguageServerCall(args)) return vell::lsp::runLanguageServer(stdin, stdout);
  return vell::tool::runTool(args);
}
