// Whole files converted byte for byte: the cfg tree in both directions, the
// config tree read from hand-indented text, and the writer's text for small
// trees built by hand.

#include "expected_console.hpp"
#include "trees.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

class WorkedExample : public Workspace {};

TEST_F(WorkedExample, CfgTreeCompilesToItsBinaryLayout) {
  const std::string binary = readHexFixture("layout_example.hex");
  ASSERT_EQ(binary.size(), 155u);
  write("cfg.txt", readFixture("layout_example.txt"));

  ProcessResult result = run(Program::twoWay, {"-c", "cfg.txt", "cfg.bin"});

  ASSERT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + compiled("cfg.txt", "cfg.bin")));
  EXPECT_TRUE(sameBytes(read("cfg.bin"), binary));
}

TEST_F(WorkedExample, CfgBinaryDecompilesToTheWritersText) {
  write("cfg.bin", readHexFixture("layout_example.hex"));

  ProcessResult result = run(Program::twoWay, {"cfg.bin", "cfg.txt"});

  ASSERT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + decompiled("cfg.bin", "cfg.txt")));
  EXPECT_TRUE(sameBytes(read("cfg.txt"), readFixture("layout_example.txt")));
}

// Text with line-feed line ends, indented by hand as the grammar describes.
TEST_F(WorkedExample, ConfigTextCompilesToTheBinaryBuiltByHand) {
  const std::string binary = trees::configBinary();
  ASSERT_EQ(binary.size(), 92u);
  write("config.txt", readFixture("reader_example.txt"));

  ProcessResult result = run(Program::compileOnly, {"config.txt"});

  ASSERT_TRUE(
      ranAndPrinted(result, opening(Program::compileOnly) + compiled("config.txt", "config.txtb")));
  EXPECT_TRUE(sameBytes(read("config.txtb"), binary));
}

struct WriterCase {
  std::string name;
  std::string binary;
  std::string text;
  std::size_t textSize;
};

class WriterExample : public Workspace, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WriterExample, DecompilesToItsText) {
  const WriterCase& c = GetParam();
  ASSERT_EQ(c.text.size(), c.textSize);
  write("tree.binb", c.binary);

  ProcessResult result = run(Program::decompileOnly, {"tree.binb"});

  ASSERT_TRUE(
      ranAndPrinted(result, opening(Program::decompileOnly) + decompiled("tree.binb", "tree.bin")));
  EXPECT_TRUE(sameBytes(read("tree.bin"), c.text));
}

INSTANTIATE_TEST_SUITE_P(
    HandBuilt, WriterExample,
    ::testing::Values(
        WriterCase{"ConfigWithOneChild", trees::configBinary(), trees::kConfigText, 74},
        WriterCase{"Nesting", trees::nestingBinary(), trees::kNestingText, 67},
        WriterCase{"SingleGroup", trees::singleGroupBinary(), trees::kSingleGroupText, 13},
        // The two header words are never read.
        WriterCase{"ZeroHeader", std::string(8, '\0') + trees::configBinary().substr(8),
                   trees::kConfigText, 74}),
    ByName{});

}  // namespace
}  // namespace vell::e2e
