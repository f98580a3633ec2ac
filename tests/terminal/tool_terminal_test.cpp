// `vell` at a terminal: a binary file is not written onto it unless -o -
// asks for that, while text still is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "pty_program.hpp"

namespace vell::terminal_test {
namespace {

const std::string kTool = VELL_TERMINAL_TOOL;
const std::string kExample = VELL_TERMINAL_EXAMPLE;
const std::string kBinaryExample = VELL_TERMINAL_BINARY_EXAMPLE;

struct TerminalCase {
  std::string name;
  std::vector<std::string> args;
  StandardInput input;
  int status;
  std::string shown;  // a part of what the terminal shows
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class ToolAtTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(ToolAtTerminal, WritesABinaryFileThereOnlyWhenAsked) {
  const TerminalCase& c = GetParam();
  Launch launch;
  launch.argv = {kTool};
  launch.argv.insert(launch.argv.end(), c.args.begin(), c.args.end());
  launch.input = c.input;
  PtyProgram program(launch);
  ASSERT_TRUE(program.started());
  const std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(status && WIFEXITED(*status)) << describeStatus(status);
  EXPECT_EQ(WEXITSTATUS(*status), c.status) << visible(program.wholeOutput());
  EXPECT_NE(program.wholeOutput().find(c.shown), std::string::npos)
      << visible(program.wholeOutput());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolAtTerminal,
    ::testing::Values(
        // Standard input compiled without -o would go to the terminal: refused
        // before anything is read.
        TerminalCase{"PipeCompiledRefused",
                     {"compile", "-"},
                     StandardInput::terminal,
                     2,
                     "vell: standard output is a terminal: give -o OUT for the binary file"},
        TerminalCase{"AskedForWithDashO",
                     {"compile", "-o", "-", kExample},
                     StandardInput::devNull,
                     0,
                     std::string("\xB1\x11", 2)},
        TerminalCase{"TextIsWritten",
                     {"dump", kBinaryExample},
                     StandardInput::devNull,
                     0,
                     "XMLB "}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace vell::terminal_test
