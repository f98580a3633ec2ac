#pragma once
// Runs a program as a child process the way a user's shell would, but with no
// terminal: the child starts a session of its own (so it has no controlling
// terminal and a key wait returns at once), reads its standard input from
// /dev/null or from a pipe fed with given bytes, and has its standard output
// and standard error captured apart.
// Every run has a time limit after which the child is killed.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vell::testing {

struct ProcessRequest {
  // argv[0] is the file to run; a name without "/" is looked up in PATH.
  std::vector<std::string> argv;
  std::string workingDirectory;
  // "NAME=value" entries added to (or replacing those of) this process's environment.
  std::vector<std::string> extraEnvironment;
  std::chrono::milliseconds timeout{60'000};
  // Fed to the child's standard input through a pipe, which is closed after
  // the last byte; without it the child reads /dev/null.
  std::optional<std::string> input;
};

struct ProcessResult {
  bool started = false;
  std::string startError;  // why the child could not be started
  bool timedOut = false;   // the child was killed at the time limit
  bool exited = false;     // ended through exit, not a signal
  int exitCode = -1;
  int signal = 0;  // the signal that ended it, when it did not exit
  std::string out;
  std::string err;
};

ProcessResult runProcess(const ProcessRequest& request);

// One line for a failure message: how the child ended.
std::string describeEnd(const ProcessResult& result);

}  // namespace vell::testing
