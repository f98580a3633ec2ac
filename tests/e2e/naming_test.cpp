// How the single-direction programs name their output: "b" appended by the
// compiler, the last character dropped by the decompiler.

#include <set>

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

// Runs the single-direction programs with an input name and checks which output name they derive
// from it. Each row supplies the arguments, the file to create and the file expected afterwards;
// one shared body fills the workspace, runs the program, then compares console, folder contents
// and bytes. The expected name is written out in the row rather than computed, so the test carries
// no second copy of the naming rule. A separate test covers a name too short to be shortened.
struct NamingCase {
  std::string name;
  Program program;
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

class DerivedName : public Workspace, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(DerivedName, ReceivesTheConversion) {
  const NamingCase& c = GetParam();
  const std::string text = readFixture("layout_example.txt");
  const std::string binary = readHexFixture("layout_example.hex");
  // Picks the direction: one fixture becomes the input and its counterpart the bytes expected in
  // the output.
  const bool compile = c.program == Program::compileOnly;
  // Made before the input is written, because write() creates no folders. Rows that don't use it
  // get it too, so the listing below can expect "data" in every case.
  std::filesystem::create_directory(at("data"));
  write(c.input, compile ? text : binary);

  ProcessResult result = run(c.program, c.args);

  EXPECT_TRUE(ranAndPrinted(
      result, opening(c.program) +
                  (compile ? compiled(c.input, c.output) : decompiled(c.input, c.output))));
  // Comparing the whole set also catches a stray or missing file. For CompileInFolder it holds
  // "data", "data/config.txt" and "data/config.txtb".
  EXPECT_EQ(listing(), (std::set<std::string>{"data", c.input, c.output}));
  // read() throws on a missing file; the listing check has already reported that case.
  if (exists(c.output)) {
    EXPECT_TRUE(sameBytes(read(c.output), compile ? binary : text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SingleDirection, DerivedName,
    ::testing::Values(
        NamingCase{
            "CompileAppendsB", Program::compileOnly, {"config.txt"}, "config.txt", "config.txtb"},
        NamingCase{"CompileInFolder",
                   Program::compileOnly,
                   {"data/config.txt"},
                   "data/config.txt",
                   "data/config.txtb"},
        NamingCase{"CompileDashCIsAName", Program::compileOnly, {"-c"}, "-c", "-cb"},
        // Names outside any one legacy code page (Windows runs the programs in UTF-8).
        NamingCase{"CompileNonAsciiName",
                   Program::compileOnly,
                   {"données-жизнь.txt"},
                   "données-жизнь.txt",
                   "données-жизнь.txtb"},
        NamingCase{"DecompileNonAsciiName",
                   Program::decompileOnly,
                   {"données-жизнь.txtb"},
                   "données-жизнь.txtb",
                   "données-жизнь.txt"},
        NamingCase{"CompileIgnoresFurtherArguments",
                   Program::compileOnly,
                   {"config.txt", "other.txt", "-d"},
                   "config.txt",
                   "config.txtb"},
        NamingCase{"DecompileDropsB",
                   Program::decompileOnly,
                   {"config.txtb"},
                   "config.txtb",
                   "config.txt"},
        NamingCase{"DecompileInFolder",
                   Program::decompileOnly,
                   {"data/config.txtb"},
                   "data/config.txtb",
                   "data/config.txt"},
        NamingCase{"DecompileDropsAnyLastCharacter",
                   Program::decompileOnly,
                   {"config.bin"},
                   "config.bin",
                   "config.bi"},
        NamingCase{"DecompileDashDIsAName", Program::decompileOnly, {"-d"}, "-d", "-"},
        NamingCase{"DecompileIgnoresFurtherArguments",
                   Program::decompileOnly,
                   {"config.txtb", "x", "-c"},
                   "config.txtb",
                   "config.txt"}),
    ByName{});

class DecompileOnlyNames : public Workspace {};

// Dropping the one character of a one-character name leaves no name to open.
TEST_F(DecompileOnlyNames, OneCharacterNameHasNoOutputName) {
  const std::string binary = readHexFixture("layout_example.hex");
  write("x", binary);

  ProcessResult result = run(Program::decompileOnly, {"x"});

  // ranAndPrinted also demands exit code 0, so the console text is what tells this failure from a
  // conversion.
  EXPECT_TRUE(ranAndPrinted(result, kBannerDecompileOnly + spaced(kOutputNotOpened)));
  EXPECT_EQ(listing(), (std::set<std::string>{"x"}));
  EXPECT_EQ(read("x"), binary);
}

}  // namespace
}  // namespace vell::e2e
