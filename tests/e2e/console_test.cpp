// The console texts of the three programs, compared whole: banner, usage
// block, success line and both fatal-stop layouts, with the prompt last and
// no line end after it.

#include <set>
#include <utility>

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

// One run and what it must leave behind. The table below fills the fields by position, so a field
// moved or inserted here shifts the initializers in consoleCases().
struct ConsoleCase {
  std::string name;
  Program program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
  std::string console;
  std::set<std::string> filesAfter;  // the directory's whole listing after the run
};

std::vector<ConsoleCase> consoleCases() {
  const std::string text = readFixture("layout_example.txt");
  const std::string binary = readHexFixture("layout_example.hex");
  return {
      {"TwoWayWithoutArguments",
       Program::twoWay,
       {},
       {},
       kBannerTwoWay + kUsage + spaced(kIncorrectUsage),
       {}},
      {"CompileOnlyWithoutArguments",
       Program::compileOnly,
       {},
       {},
       kBannerCompileOnly + spaced(kInputNotOpened),
       {}},
      {"DecompileOnlyWithoutArguments",
       Program::decompileOnly,
       {},
       {},
       kBannerDecompileOnly + spaced(kInputNotOpened),
       {}},
      {"TwoWayCompileSuccess",
       Program::twoWay,
       {"-c", "in.txt", "out.bin"},
       {{"in.txt", text}},
       kBannerTwoWay + kUsage + "\nFile in.txt successfully compiled into out.bin\n",
       {"in.txt", "out.bin"}},
      {"TwoWayDecompileSuccess",
       Program::twoWay,
       {"in.bin", "out.txt"},
       {{"in.bin", binary}},
       kBannerTwoWay + kUsage + "\nFile in.bin successfully decompiled into out.txt\n",
       {"in.bin", "out.txt"}},
      {"CompileOnlySuccess",
       Program::compileOnly,
       {"cfg.txt"},
       {{"cfg.txt", text}},
       kBannerCompileOnly + "\nFile cfg.txt successfully compiled into cfg.txtb\n",
       {"cfg.txt", "cfg.txtb"}},
      {"DecompileOnlySuccess",
       Program::decompileOnly,
       {"cfg.txtb"},
       {{"cfg.txtb", binary}},
       kBannerDecompileOnly + "\nFile cfg.txtb successfully decompiled into cfg.txt\n",
       {"cfg.txtb", "cfg.txt"}},
      {"TightLayoutAfterBanner",
       Program::compileOnly,
       {"blank.txt"},
       {{"blank.txt", ""}},
       kBannerCompileOnly + "Error: Input file is blank\nPress a key to quit",
       {"blank.txt", "blank.txtb"}},
      {"TightLayoutAfterUsage",
       Program::twoWay,
       {"-c", "in.txt", "out.bin"},
       {{"in.txt", "{ root\n}\n"}},
       kBannerTwoWay + kUsage + "Error: Check first line for opening bracket placement\n" +
           "Press a key to quit",
       {"in.txt", "out.bin"}},
      {"SpacedLayoutAfterBanner",
       Program::decompileOnly,
       {"empty.binb"},
       {{"empty.binb", ""}},
       kBannerDecompileOnly + "\nError: Input file blank\n\nPress a key to quit",
       {"empty.binb", "empty.bin"}},
  };
}

class ConsoleText : public Workspace, public ::testing::WithParamInterface<ConsoleCase> {};

// The listing is compared by name only, so this test shows that an output was created, not what it
// holds. As both sides are sets, the order of names in a case does not matter.
TEST_P(ConsoleText, IsPrintedWhole) {
  const ConsoleCase& c = GetParam();
  for (const auto& [name, bytes] : c.files) write(name, bytes);
  ProcessResult result = run(c.program, c.args);
  EXPECT_TRUE(ranAndPrinted(result, c.console));
  EXPECT_EQ(listing(), c.filesAfter);
}

// GoogleTest evaluates consoleCases() while it registers the tests, before a test body runs, so
// both fixtures must already be readable then.
INSTANTIATE_TEST_SUITE_P(Programs, ConsoleText, ::testing::ValuesIn(consoleCases()), ByName{});

}  // namespace
}  // namespace vell::e2e
