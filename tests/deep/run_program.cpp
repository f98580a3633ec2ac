/*
 * Launches a program by path with a ten-minute limit and returns how it ended together with its
 * captured standard output.
 */
#include "run_program.hpp"

#include <stdexcept>

#include "process.hpp"

namespace vell::testing {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessRequest request;
  request.argv = {program};
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  // A million-level tree takes a while under the sanitizers.
  request.timeout = std::chrono::minutes(10);
  const ProcessResult result = runProcess(request);
  // A child that never started has no exit status to report, so this throws instead.
  if (!result.started)
    throw std::runtime_error("could not start " + program + ": " + result.startError);
  ProgramRun run;
  run.exited = result.exited;
  run.status = result.exitCode;
  run.output = result.out;
  return run;
}

}  // namespace vell::testing
