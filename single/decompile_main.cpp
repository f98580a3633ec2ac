// Velldecompile_SE: decompiles the one file it is given into the same name
// less its last character, undoing the naming of Vellcompile_SE.
#include "run_decompile.hpp"
#include "shared/console.hpp"
#include "shared/messages.hpp"

int main(int argc, char** argv) {
  vell::printBanner(vell::kTitleDecompileOnly);
  if (argc < 2) vell::fatalStop(vell::msg::kInputNotOpened, vell::Layout::spaced);
  const std::string inputName = argv[1];
  vell::runDecompile(inputName, inputName.substr(0, inputName.empty() ? 0 : inputName.size() - 1));
  return 0;
}
