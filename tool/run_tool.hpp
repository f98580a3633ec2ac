#pragma once
// The whole run of `vell` for one command line: every FILE converted on its
// own, one line on standard error per fault, and the exit status.

#include <string>
#include <vector>

namespace vell::tool {

enum ExitStatus : int {
  kSuccess = 0,
  kDataFault = 1,   // some FILE held a malformed text, a damaged or too large file
  kUsageError = 2,  // the command line could not be used; nothing was converted
  kFileFault = 3,   // some FILE or output could not be opened, read or written, or memory ran out
};

int runTool(const std::vector<std::string>& args);

}  // namespace vell::tool
