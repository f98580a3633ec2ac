// Refused inputs and unusable files: the message in its layout, exit status
// 0, and what is left on disk (an opened output stays empty; an input that
// could not be opened leaves no output behind).

#include <set>

#include "binary_builder.hpp"
#include "expected_console.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

// A conversion run by one of the programs: its arguments and the name of the
// output it writes.
struct Conversion {
  std::string name;
  // True when the input is a text source and the output binary, false for the reverse.
  // ExistingOutput uses it to choose the content to write and the bytes and success line to
  // expect.
  bool compile;
  Program program;
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

// Gives the two-way program "-c" and an explicit output, and treats any other program as
// compile-only, which takes just the input and derives the output by appending "b": "in.txt" gives
// "in.txtb". Pass only twoWay or compileOnly.
Conversion compileWith(Program program, const std::string& input) {
  if (program == Program::twoWay) {
    return {"TwoWayCompile", true, program, {"-c", input, "out.bin"}, input, "out.bin"};
  }
  return {"CompileOnly", true, program, {input}, input, input + "b"};
}

Conversion decompileWith(Program program, const std::string& input) {
  if (program == Program::twoWay) {
    return {"TwoWayDecompile", false, program, {input, "out.txt"}, input, "out.txt"};
  }
  return {"DecompileOnly", false, program, {input}, input, input.substr(0, input.size() - 1)};
}

struct RejectedCase {
  std::string name;
  Program program;
  std::string input;  // file content
  // Built with tight() or spaced(), depending on the fault. The test puts opening() in front, so
  // one case works for a program with or without a usage block.
  std::string stop;   // console text after the opening
};

// A text source that fails a check. The output name held a file before: it is
// emptied and stays empty.
class RejectedText : public Workspace, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedText, StopsAndLeavesEmptyOutput) {
  const RejectedCase& c = GetParam();
  Conversion conversion = compileWith(c.program, "in.txt");
  write("in.txt", c.input);
  // The old content makes the check below meaningful: if the program stopped before it opened the
  // output, this text would still be there and the comparison with "" would fail.
  write(conversion.output, "an older output");

  ProcessResult result = run(c.program, conversion.args);

  EXPECT_TRUE(ranAndPrinted(result, opening(c.program) + c.stop));
  EXPECT_EQ(read("in.txt"), c.input);
  // ASSERT ends the test here when the output is missing, so the read below is not tried on a file
  // that does not exist.
  ASSERT_TRUE(exists(conversion.output));
  EXPECT_EQ(read(conversion.output), "");
}

INSTANTIATE_TEST_SUITE_P(
    Compile, RejectedText,
    ::testing::Values(RejectedCase{"Blank", Program::twoWay, "", tight(kTextBlank)},
                      RejectedCase{"OnlyALineEnd", Program::compileOnly, "\n", tight(kFirstLine)},
                      RejectedCase{"RootLineStartsWithBrace", Program::twoWay, "{ root\n}\n",
                                   tight(kFirstLine)},
                      RejectedCase{"RootBraceOnSecondLine", Program::compileOnly,
                                   "XMLB root\n{\n}\n", tight(kFirstLine)},
                      RejectedCase{"MissingClosingLine", Program::twoWay,
                                   "XMLB root {\n   a {\n   }\n", spaced(kBracketCount)},
                      RejectedCase{"ExtraClosingLine", Program::compileOnly, "XMLB root {\n}\n}\n",
                                   spaced(kBracketCount)},
                      // The counts would balance, but the group has no parent to go in.
                      RejectedCase{"GroupAfterRootClosed", Program::twoWay,
                                   "XMLB root {\n}\n   a {\n   }\n", spaced(kBracketCount)},
                      RejectedCase{"GroupLineShorterThanIndentation", Program::compileOnly,
                                   "XMLB r {\n   a {\n{\n   }\n   }\n}\n",
                                   tight("Error: Check line 3 for indentation")},
                      RejectedCase{"AttributeLineShorterThanIndentation", Program::twoWay,
                                   "XMLB r {\n   a {\n=1\n   }\n}\n",
                                   tight("Error: Check line 3 for indentation")},
                      RejectedCase{"EqualsSignLast", Program::compileOnly, "XMLB r {\nkey =\n}\n",
                                   tight("Error: Check line 2 for a value after the equals sign")},
                      // Carriage returns are dropped, so the pairs count as single line ends.
                      RejectedCase{"LineNumberCountsCrLfLines", Program::twoWay,
                                   "XMLB r {\r\n\r\nkey = 1 ;\r\nkey =\r\n}\r\n",
                                   tight("Error: Check line 4 for a value after the equals sign")}),
    ByName{});

// A binary file that cannot be read. No output existed before: it is created
// and stays empty.
class RejectedBinary : public Workspace, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedBinary, StopsAndLeavesEmptyOutput) {
  const RejectedCase& c = GetParam();
  Conversion conversion = decompileWith(c.program, "in.binb");
  write("in.binb", c.input);

  ProcessResult result = run(c.program, conversion.args);

  EXPECT_TRUE(ranAndPrinted(result, opening(c.program) + c.stop));
  // The output was not there before the run, so its name in the listing proves that the program
  // created it before it refused the content.
  EXPECT_EQ(listing(), (std::set<std::string>{"in.binb", conversion.output}));
  ASSERT_TRUE(exists(conversion.output));
  EXPECT_EQ(read(conversion.output), "");
}

// Takes its argument by value, so the caller's string is unchanged. The string must not be empty,
// since pop_back() on an empty string is undefined.
std::string withoutLastByte(std::string bytes) {
  bytes.pop_back();
  return bytes;
}

// The third word is the offset where the string pool starts. With three words of 4 bytes, a start
// of 12 is exactly the end of the file, so the pool is in range but empty and the no-entries
// message is due. A start of 100 lies beyond the 14 bytes of its file and counts as damage.
// FiveBytes is one word plus one byte, too short for the three words.
INSTANTIATE_TEST_SUITE_P(
    Decompile, RejectedBinary,
    ::testing::Values(
        RejectedCase{"Empty", Program::twoWay, "", spaced(kBinaryBlank)},
        RejectedCase{"PoolWithoutStrings", Program::decompileOnly, words({0x11B1, 1, 12}),
                     spaced(kNoEntries)},
        RejectedCase{"FiveBytes", Program::twoWay, words({0x11B1}) + "\x01",
                     spaced("Error: Input file is damaged (shorter than 12 bytes)")},
        RejectedCase{"PoolStartPastTheEnd", Program::decompileOnly,
                     words({0x11B1, 1, 100}) + zeroEnded("x"),
                     spaced("Error: Input file is damaged (string pool start out of range)")},
        RejectedCase{"LastStringNotTerminated", Program::twoWay,
                     withoutLastByte(readHexFixture("layout_example.hex")),
                     spaced("Error: Input file is damaged (last string not terminated)")},
        RejectedCase{
            "OverrunBehindManyRecords", Program::twoWay, testing::overrunBehindManyRecords(),
            spaced("Error: Input file is damaged (group record runs into the string pool)")},
        RejectedCase{
            "OverrunBehindManyRecordsDecompileOnly", Program::decompileOnly,
            testing::overrunBehindManyRecords(),
            spaced("Error: Input file is damaged (group record runs into the string pool)")}),
    ByName{});

// Conversions whose input cannot be opened, for each program.
class UnopenedInput : public Workspace, public ::testing::WithParamInterface<Conversion> {};

// Nothing is written first, so the input is missing. The empty listing fixes the order of work:
// the input has to be opened before the output is created.
TEST_P(UnopenedInput, MissingInputCreatesNoOutput) {
  const Conversion& c = GetParam();

  ProcessResult result = run(c.program, c.args);

  EXPECT_TRUE(ranAndPrinted(result, opening(c.program) + spaced(kInputNotOpened)));
  EXPECT_TRUE(listing().empty());
}

// On Linux a folder can be opened for reading and fails only when read, so a successful open alone
// does not prove that the input is a file. The folder must be refused with the same message as a
// missing file, and again without creating an output.
TEST_P(UnopenedInput, FolderIsNoInput) {
  const Conversion& c = GetParam();
  std::filesystem::create_directory(at(c.input));

  ProcessResult result = run(c.program, c.args);

  EXPECT_TRUE(ranAndPrinted(result, opening(c.program) + spaced(kInputNotOpened)));
  EXPECT_EQ(listing(), (std::set<std::string>{c.input}));
}

// Both UnopenedInput tests run for each of these four conversions, which makes eight tests.
INSTANTIATE_TEST_SUITE_P(AllPrograms, UnopenedInput,
                         ::testing::Values(compileWith(Program::twoWay, "in.txt"),
                                           decompileWith(Program::twoWay, "in.bin"),
                                           compileWith(Program::compileOnly, "in.txt"),
                                           decompileWith(Program::decompileOnly, "in.binb")),
                         ByName{});

// An output in a folder that does not exist: the input is read but stays as
// it was, and nothing is created.
struct MissingFolderCase {
  std::string name;
  std::vector<std::string> args;
  // Chooses which fixture is written as the input; it must agree with the presence of "-c" in the
  // arguments.
  bool compile;
};

class OutputInMissingFolder : public Workspace,
                              public ::testing::WithParamInterface<MissingFolderCase> {};

// Only the two-way program is run, as it is the one that takes an output path of its own; the
// others derive theirs from the input name.
TEST_P(OutputInMissingFolder, IsNotOpened) {
  const std::string input =
      GetParam().compile ? readFixture("layout_example.txt") : readHexFixture("layout_example.hex");
  write("in", input);

  ProcessResult result = run(Program::twoWay, GetParam().args);

  EXPECT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + spaced(kOutputNotOpened)));
  // The folder "missing" must not appear either: the program may not create it to make the path
  // valid.
  EXPECT_EQ(listing(), (std::set<std::string>{"in"}));
  EXPECT_EQ(read("in"), input);
}

INSTANTIATE_TEST_SUITE_P(
    TwoWay, OutputInMissingFolder,
    ::testing::Values(MissingFolderCase{"Compile", {"-c", "in", "missing/out.bin"}, true},
                      MissingFolderCase{"Decompile", {"in", "missing/out.txt"}, false}),
    ByName{});

// An output file that exists is replaced whole, even when it was longer.
class ExistingOutput : public Workspace, public ::testing::WithParamInterface<Conversion> {};

TEST_P(ExistingOutput, IsOverwritten) {
  const Conversion& c = GetParam();
  const std::string text = readFixture("layout_example.txt");
  const std::string binary = readHexFixture("layout_example.hex");
  write(c.input, c.compile ? text : binary);
  // If the program wrote over the old bytes without emptying the file, the "z" characters past the
  // end of a shorter result would remain and the byte comparison would fail.
  write(c.output, std::string(1000, 'z'));

  ProcessResult result = run(c.program, c.args);

  EXPECT_TRUE(ranAndPrinted(
      result, opening(c.program) +
                  (c.compile ? compiled(c.input, c.output) : decompiled(c.input, c.output))));
  EXPECT_TRUE(sameBytes(read(c.output), c.compile ? binary : text));
}

// The same four conversions as for UnopenedInput, here with inputs that exist. The output filled
// beforehand is out.bin, out.txt, in.txtb and in.bin in turn.
INSTANTIATE_TEST_SUITE_P(AllPrograms, ExistingOutput,
                         ::testing::Values(compileWith(Program::twoWay, "in.txt"),
                                           decompileWith(Program::twoWay, "in.bin"),
                                           compileWith(Program::compileOnly, "in.txt"),
                                           decompileWith(Program::decompileOnly, "in.binb")),
                         ByName{});

}  // namespace
}  // namespace vell::e2e
