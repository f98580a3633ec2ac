// Conversions there and back through the programs give the same bytes.

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

// Text as the decompiler writes it, compiled and decompiled by the
// single-direction programs, comes back under its own name with its own bytes.
class TextRoundTrip : public Workspace, public ::testing::WithParamInterface<std::string> {};

TEST_P(TextRoundTrip, ComesBackUnchanged) {
  const std::string text = readFixture(GetParam());
  write("tree.txt", text);

  ProcessResult compile = run(Program::compileOnly, {"tree.txt"});
  ASSERT_TRUE(
      ranAndPrinted(compile, opening(Program::compileOnly) + compiled("tree.txt", "tree.txtb")));
  std::filesystem::remove(at("tree.txt"));
  ProcessResult decompile = run(Program::decompileOnly, {"tree.txtb"});
  ASSERT_TRUE(ranAndPrinted(decompile,
                            opening(Program::decompileOnly) + decompiled("tree.txtb", "tree.txt")));

  EXPECT_TRUE(sameBytes(read("tree.txt"), text));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextRoundTrip,
                         ::testing::Values("layout_example.txt", "awkward_round_trip.txt"),
                         [](const auto& test) {
                           return test.param.substr(0, test.param.find('.'));
                         });

class BinaryRoundTrip : public Workspace {};

// A binary file as the compiler writes it, decompiled and compiled again by
// the two-way program.
TEST_F(BinaryRoundTrip, ComesBackUnchanged) {
  for (const char* fixture : {"layout_example.txt", "awkward_round_trip.txt"}) {
    SCOPED_TRACE(fixture);
    write("first.txt", readFixture(fixture));
    ASSERT_TRUE(ranAndPrinted(run(Program::twoWay, {"-c", "first.txt", "first.bin"}),
                              opening(Program::twoWay) + compiled("first.txt", "first.bin")));

    ProcessResult decompile = run(Program::twoWay, {"first.bin", "second.txt"});
    ASSERT_TRUE(
        ranAndPrinted(decompile, opening(Program::twoWay) + decompiled("first.bin", "second.txt")));
    ProcessResult compile = run(Program::twoWay, {"-c", "second.txt", "second.bin"});
    ASSERT_TRUE(
        ranAndPrinted(compile, opening(Program::twoWay) + compiled("second.txt", "second.bin")));

    EXPECT_TRUE(sameBytes(read("second.bin"), read("first.bin")));
  }
}

}  // namespace
}  // namespace vell::e2e
