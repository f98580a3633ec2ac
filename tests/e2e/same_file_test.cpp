// An output name that names the input file itself is refused before the
// output is opened, so the input survives whole.

#include <set>

#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

// Checks that a program refuses to convert a file onto itself, whichever way the output name
// reaches it. The two-way program gets each spelling in both directions; the single-direction
// programs meet the clash through a link that bears their derived name. Each test gives one file a
// second name, runs the program, then checks the message and the input's bytes. The bytes matter
// because opening the output for writing could empty the input before it was read.
enum class Spelling { samePath, dotSlash, throughFolder, hardLink, symbolicLink };

struct SameFileCase {
  std::string name;
  Spelling spelling;
  bool compile;
};

class SameFile : public Workspace, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, IsRefusedAndInputKept) {
  const SameFileCase& c = GetParam();
  // The three path spellings need no links, so they run under an emulator too.
  if (c.spelling == Spelling::hardLink || c.spelling == Spelling::symbolicLink) {
    VELL_SKIP_UNDER_EMULATOR();
  }
  const std::string input =
      c.compile ? readFixture("layout_example.txt") : readHexFixture("layout_example.hex");
  write("in", input);
  // "sub/../in" can be resolved on POSIX only if "sub" exists. It is made for the other spellings
  // as well, so the expected listing includes it throughout.
  std::filesystem::create_directory(at("sub"));
  std::string output;
  switch (c.spelling) {
    case Spelling::samePath: output = "in"; break;
    case Spelling::dotSlash: output = "./in"; break;
    case Spelling::throughFolder: output = "sub/../in"; break;
    case Spelling::hardLink:
      output = "link";
      // Both names now belong to one file and neither path leads to the other, so comparing
      // resolved paths would not reveal the clash.
      std::filesystem::create_hard_link(at("in"), at("link"));
      break;
    case Spelling::symbolicLink:
      output = "link";
      // A relative link target is resolved from the link's own folder, so plain "in" is right
      // here, while the hard link needs full paths.
      std::filesystem::create_symlink("in", at("link"));
      break;
  }
  std::vector<std::string> args{"in", output};
  // With a link, {"in", "link"} becomes {"-c", "in", "link"}.
  if (c.compile) args.insert(args.begin(), "-c");

  ProcessResult result = run(Program::twoWay, args);

  EXPECT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + spaced(kSameFile)));
  EXPECT_EQ(read("in"), input);
  std::set<std::string> files{"in", "sub"};
  // Only the link spellings add a directory entry; "./in" and "sub/../in" are other ways to write
  // "in".
  if (output == "link") files.insert("link");
  EXPECT_EQ(listing(), files);
}

INSTANTIATE_TEST_SUITE_P(
    TwoWay, SameFile,
    ::testing::Values(SameFileCase{"CompileSamePath", Spelling::samePath, true},
                      SameFileCase{"CompileDotSlash", Spelling::dotSlash, true},
                      SameFileCase{"CompileThroughFolder", Spelling::throughFolder, true},
                      SameFileCase{"CompileHardLink", Spelling::hardLink, true},
                      SameFileCase{"CompileSymbolicLink", Spelling::symbolicLink, true},
                      SameFileCase{"DecompileSamePath", Spelling::samePath, false},
                      SameFileCase{"DecompileDotSlash", Spelling::dotSlash, false},
                      SameFileCase{"DecompileThroughFolder", Spelling::throughFolder, false},
                      SameFileCase{"DecompileHardLink", Spelling::hardLink, false},
                      SameFileCase{"DecompileSymbolicLink", Spelling::symbolicLink, false}),
    ByName{});

class DerivedNameIsInput : public Workspace {};

// The derived output name can name the input too, through a link.
TEST_F(DerivedNameIsInput, CompileOnlyThroughSymbolicLink) {
  VELL_SKIP_UNDER_EMULATOR();
  const std::string text = readFixture("layout_example.txt");
  write("cfg", text);
  // The link must exist before the run and be called "cfgb", the name derived from "cfg".
  std::filesystem::create_symlink("cfg", at("cfgb"));

  ProcessResult result = run(Program::compileOnly, {"cfg"});

  EXPECT_TRUE(ranAndPrinted(result, kBannerCompileOnly + spaced(kSameFile)));
  EXPECT_EQ(read("cfg"), text);
}

TEST_F(DerivedNameIsInput, DecompileOnlyThroughHardLink) {
  VELL_SKIP_UNDER_EMULATOR();
  const std::string binary = readHexFixture("layout_example.hex");
  write("cfgb", binary);
  // Dropping the last character of "cfgb" gives "cfg", so the second name is placed there.
  std::filesystem::create_hard_link(at("cfgb"), at("cfg"));

  ProcessResult result = run(Program::decompileOnly, {"cfgb"});

  EXPECT_TRUE(ranAndPrinted(result, kBannerDecompileOnly + spaced(kSameFile)));
  EXPECT_EQ(read("cfgb"), binary);
}

}  // namespace
}  // namespace vell::e2e
