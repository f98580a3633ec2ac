#pragma once
// Runs one of the programs as a child process with no terminal: the child
// starts a session of its own, so it has no controlling terminal and the key
// wait after a failure returns at once; standard input is /dev/null and
// standard output is captured.

#include <string>
#include <vector>

namespace vell::testing {

struct ProgramRun {
  bool exited = false;  // ended through exit, not a signal
  int status = -1;      // the exit status when it exited
  std::string output;   // everything written to standard output
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace vell::testing
