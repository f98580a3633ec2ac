// Vellcompile_SE: compiles the one file it is given into the same name + "b".
#include "run_compile.hpp"
#include "shared/console.hpp"
#include "shared/messages.hpp"

int main(int argc, char** argv) {
  vell::printBanner(vell::kTitleCompileOnly);
  if (argc < 2) vell::fatalStop(vell::msg::kInputNotOpened, vell::Layout::spaced);
  const std::string inputName = argv[1];
  vell::runCompile(inputName, inputName + "b");
  return 0;
}
