// The command line of the two-way program, run through the program itself:
// which argument is the input, which the output, and which direction.

#include <set>

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

enum class Direction { compile, decompile };

struct ArgumentCase {
  std::string name;
  std::vector<std::string> args;
  Direction direction;
  std::string input;
  std::string output;
};

class ArgumentTable : public Workspace, public ::testing::WithParamInterface<ArgumentCase> {};

// The input holds a text source for a compile and a binary file for a
// decompile; the output must be the other form, and no other file appears.
TEST_P(ArgumentTable, PicksDirectionAndNames) {
  const ArgumentCase& c = GetParam();
  const std::string text = readFixture("layout_example.txt");
  const std::string binary = readHexFixture("layout_example.hex");
  const bool compile = c.direction == Direction::compile;
  write(c.input, compile ? text : binary);

  ProcessResult result = run(Program::twoWay, c.args);

  EXPECT_TRUE(ranAndPrinted(
      result, kBannerTwoWay + kUsage +
                  (compile ? compiled(c.input, c.output) : decompiled(c.input, c.output))));
  EXPECT_EQ(listing(), (std::set<std::string>{c.input, c.output}));
  if (exists(c.output)) {
    EXPECT_TRUE(sameBytes(read(c.output), compile ? binary : text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    TwoWay, ArgumentTable,
    ::testing::Values(
        ArgumentCase{"X_Y", {"X", "Y"}, Direction::decompile, "X", "Y"},
        ArgumentCase{"c_X_Y", {"-c", "X", "Y"}, Direction::compile, "X", "Y"},
        ArgumentCase{"d_X_Y", {"-d", "X", "Y"}, Direction::decompile, "X", "Y"},
        ArgumentCase{"c_d_X_Y", {"-c", "-d", "X", "Y"}, Direction::compile, "X", "Y"},
        ArgumentCase{"d_c_X_Y", {"-d", "-c", "X", "Y"}, Direction::compile, "X", "Y"},
        ArgumentCase{"c_c_X_Y", {"-c", "-c", "X", "Y"}, Direction::compile, "X", "Y"},
        ArgumentCase{"d_d_X_Y", {"-d", "-d", "X", "Y"}, Direction::decompile, "X", "Y"},
        ArgumentCase{"W_c_X_Y", {"W", "-c", "X", "Y"}, Direction::compile, "X", "Y"},
        ArgumentCase{"W_d_X_Y", {"W", "-d", "X", "Y"}, Direction::decompile, "X", "Y"},
        ArgumentCase{"X_Y_Z", {"X", "Y", "Z"}, Direction::decompile, "X", "Y"},
        ArgumentCase{"x_X_Y", {"-x", "X", "Y"}, Direction::decompile, "-x", "X"},
        ArgumentCase{
            "UpperC_in_out", {"-C", "in.txt", "out.bin"}, Direction::decompile, "-C", "in.txt"}),
    ByName{});

// "-C" is no switch: the program looks for a file named -C, and when there is
// none it stops before it touches in.txt.
class TwoWayNames : public Workspace {};

TEST_F(TwoWayNames, UpperCaseSwitchIsAnInputName) {
  const std::string text = readFixture("layout_example.txt");
  write("in.txt", text);

  ProcessResult result = run(Program::twoWay, {"-C", "in.txt", "out.bin"});

  EXPECT_TRUE(ranAndPrinted(result, kBannerTwoWay + kUsage + spaced(kInputNotOpened)));
  EXPECT_EQ(listing(), (std::set<std::string>{"in.txt"}));
  EXPECT_EQ(read("in.txt"), text);
}

// Argument lists whose names would lie past the last argument are refused
// like a short list, and no file is created or changed.
class NamesPastTheEnd : public Workspace,
                        public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(NamesPastTheEnd, AreIncorrectUsage) {
  for (const char* name : {"a", "b"}) write(name, readFixture("layout_example.txt"));

  ProcessResult result = run(Program::twoWay, GetParam());

  EXPECT_TRUE(ranAndPrinted(result, kBannerTwoWay + kUsage + spaced(kIncorrectUsage)));
  EXPECT_EQ(listing(), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(read("a"), readFixture("layout_example.txt"));
  EXPECT_EQ(read("b"), readFixture("layout_example.txt"));
}

INSTANTIATE_TEST_SUITE_P(TwoWay, NamesPastTheEnd,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"a"},
                                           std::vector<std::string>{"-c", "a"},
                                           std::vector<std::string>{"-d", "a"},
                                           std::vector<std::string>{"-c", "-d", "a"},
                                           std::vector<std::string>{"a", "-c", "b"},
                                           std::vector<std::string>{"a", "-d", "b"}),
                         [](const auto& test) {
                           std::string name = "args";
                           for (const std::string& arg : test.param)
                             name += "_" + (arg[0] == '-' ? arg.substr(1) : arg);
                           return name;
                         });

}  // namespace
}  // namespace vell::e2e
