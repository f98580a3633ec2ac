// A device that refuses every write: the run reports the failure and never
// the success line.

#include "expected_console.hpp"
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

}  // namespace
}  // namespace vell::e2e
