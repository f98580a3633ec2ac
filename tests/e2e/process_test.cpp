// The runner itself: what the child sees of its surroundings, and that a
// child that does not end is stopped.

#include <gtest/gtest.h>

#include "programs.hpp"

namespace vell::e2e {
namespace {

ProcessResult shell(const std::string& script,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds{60'000}) {
  ProcessRequest request;
  request.argv = {"/bin/sh", "-c", script};
  request.workingDirectory = "/";
  request.extraEnvironment = {"VELL_E2E_PROBE=seen"};
  request.timeout = timeout;
  return runProcess(request);
}

TEST(Runner, CapturesBothStreamsApart) {
  ProcessResult result = shell("printf 'out\\n'; printf 'err' >&2; printf 'more'");
  ASSERT_TRUE(result.exited) << describeEnd(result);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "out\nmore");
  EXPECT_EQ(result.err, "err");
}

TEST(Runner, ReportsExitStatus) {
  ProcessResult result = shell("exit 7");
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 7);
}

TEST(Runner, ChildRunsInTheGivenFolderWithTheGivenEnvironment) {
  ProcessResult result = shell("pwd; echo \"$VELL_E2E_PROBE\"");
  EXPECT_EQ(result.out, "/\nseen\n");
}

// A key wait must not find anything to read: no terminal, empty input.
TEST(Runner, ChildHasNoTerminalAndEmptyInput) {
  ProcessResult result = shell("(exec 3</dev/tty) 2>/dev/null && echo tty; cat; echo end");
  EXPECT_EQ(result.out, "end\n");
}

TEST(Runner, StopsAChildAtTheTimeLimit) {
  ProcessResult result = shell("exec sleep 30", std::chrono::milliseconds{100});
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.exited);
}

TEST(Runner, ReportsAProgramThatCannotStart) {
  ProcessRequest request;
  request.argv = {"/nonexistent/program"};
  ProcessResult result = runProcess(request);
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.startError, "");
}

}  // namespace
}  // namespace vell::e2e
