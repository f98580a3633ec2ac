// A device that refuses every write, and a file that can grow only so far:
// the run reports the failure, never the success line, and leaves the output
// empty, wherever the write fails.

#include <cstdint>

#include "expected_console.hpp"
#include "file_size_limit.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

struct WriteFailureCase {
  std::string name;
  Program program;
  bool compile;
  std::string input;
  std::string linkToDevice;  // a link named like the derived output, or empty
  std::vector<std::string> args;
};

class FullDevice : public Workspace, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(FullDevice, IsReportedAsNotWritten) {
  VELL_SKIP_UNDER_EMULATOR();
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const WriteFailureCase& c = GetParam();
  const std::string input =
      c.compile ? readFixture("layout_example.txt") : readHexFixture("layout_example.hex");
  write(c.input, input);
  if (!c.linkToDevice.empty()) std::filesystem::create_symlink("/dev/full", at(c.linkToDevice));

  ProcessResult result = run(c.program, c.args);

  EXPECT_TRUE(ranAndPrinted(result, opening(c.program) + spaced(kOutputNotWritten)));
  EXPECT_EQ(read(c.input), input);
}

INSTANTIATE_TEST_SUITE_P(
    AllPrograms, FullDevice,
    ::testing::Values(
        WriteFailureCase{
            "TwoWayCompile", Program::twoWay, true, "in", "", {"-c", "in", "/dev/full"}},
        WriteFailureCase{"TwoWayDecompile", Program::twoWay, false, "in", "", {"in", "/dev/full"}},
        // The single-direction programs derive their output name; a link
        // leads it to the device.
        WriteFailureCase{"CompileOnly", Program::compileOnly, true, "in", "inb", {"in"}},
        WriteFailureCase{"DecompileOnly", Program::decompileOnly, false, "inb", "in", {"inb"}}),
    ByName{});

// A text source of `lines` attributes, each with strings of its own.
std::string manyAttributes(int lines) {
  std::string text = "XMLB many {\r\n";
  for (int i = 0; i < lines; ++i) {
    text += "key" + std::to_string(i) + " = value " + std::to_string(i) + " ;\r\n";
  }
  return text + "}\r\n";
}

struct LimitCase {
  std::string name;
  bool compile;
  int lines;          // below one output buffer (1 MB) or above it
  std::string where;  // "first", "middle" or "last": the write that fails
};

// The output may grow only up to a limit, so that one write fails there:
// the first, one in the middle or the last. Every case leaves the output
// empty, as every other fault does.
class FileSizeLimit : public Workspace, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileSizeLimit, LeavesTheOutputEmpty) {
  VELL_SKIP_UNDER_EMULATOR();
  if (!testing::canLimitFileSize()) GTEST_SKIP() << "no prlimit here";
  const LimitCase& c = GetParam();
  write("in.txt", manyAttributes(c.lines));
  ASSERT_EQ(run(Program::twoWay, {"-c", "in.txt", "in.bin"}).exitCode, 0);
  const std::string input = c.compile ? "in.txt" : "in.bin";
  const std::vector<std::string> args =
      c.compile ? std::vector<std::string>{"-c", input, "out"} : std::vector<std::string>{input, "out"};
  ASSERT_EQ(run(Program::twoWay, args).exitCode, 0);
  const std::uint64_t whole = read("out").size();
  ASSERT_GT(whole, 1024u);
  const std::uint64_t limit = testing::limitFailing(c.where, whole);
  write("out", "an older output");

  std::vector<std::string> command{programPath(Program::twoWay).string()};
  command.insert(command.end(), args.begin(), args.end());
  command = testing::underFileSizeLimit(limit, command);
  const ProcessResult result =
      runFile(command.front(), dir(), std::vector<std::string>(command.begin() + 1, command.end()));

  EXPECT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + spaced(kOutputNotWritten)));
  EXPECT_EQ(read("out"), "") << "limit " << limit << " of " << whole << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWrite, FileSizeLimit,
    ::testing::Values(LimitCase{"CompileSmallFirst", true, 2000, "first"},
                      LimitCase{"CompileSmallMiddle", true, 2000, "middle"},
                      LimitCase{"CompileSmallLast", true, 2000, "last"},
                      LimitCase{"CompileLargeFirst", true, 60000, "first"},
                      LimitCase{"CompileLargeMiddle", true, 60000, "middle"},
                      LimitCase{"CompileLargeLast", true, 60000, "last"},
                      LimitCase{"DecompileSmallFirst", false, 2000, "first"},
                      LimitCase{"DecompileSmallMiddle", false, 2000, "middle"},
                      LimitCase{"DecompileSmallLast", false, 2000, "last"},
                      LimitCase{"DecompileLargeFirst", false, 60000, "first"},
                      LimitCase{"DecompileLargeMiddle", false, 60000, "middle"},
                      LimitCase{"DecompileLargeLast", false, 60000, "last"}),
    ByName{});

}  // namespace
}  // namespace vell::e2e
