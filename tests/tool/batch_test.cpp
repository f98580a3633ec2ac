// Several FILEs in one run: each is converted on its own, each fault is one
// line on standard error naming its FILE (and its line, where it has one),
// and the exit status tells the worst kind of fault.

#include <map>
#include <set>

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

using e2e::sameBytes;
using e2e::words;
using e2e::zeroEnded;

// File contents in the tables: a name starting with "@" stands for a
// reference content, anything else is the content itself.
std::string contentOf(const std::string& content) {
  if (content == "@example.txt") return exampleSource();
  if (content == "@bytes.txt") return byteValuesSource();
  if (content == "@example.bin") return compiledByVellcompiler(exampleSource());
  if (content == "@bytes.bin") return compiledByVellcompiler(byteValuesSource());
  if (content == "@example.dump") return decompiledByVellcompiler(contentOf("@example.bin"));
  if (content == "@bytes.dump") return decompiledByVellcompiler(contentOf("@bytes.bin"));
  return content;
}

const std::string kIndentation = "XMLB r {\n   a {\n{\n   }\n   }\n}\n";
const std::string kNoValue = "XMLB r {\nkey =\n}\n";
// The explicit length keeps the zero bytes; without it the string would stop at the first one and
// hold 2 bytes instead of 4.
const std::string kShortBinary = std::string("\xB1\x11\x00\x00", 4);
// A binary file whose last string has no terminating zero byte.
const std::string kUnterminated = words({0x11B1, 1, 12}) + "root";

// The contents in files, input, out and outputs all pass through contentOf, so "@" names work in
// each of them; err is used as it stands.
struct BatchCase {
  std::string name;
  std::map<std::string, std::string> files;  // written before the run
  std::vector<std::string> args;
  // Empty means the run is given no input text, which differs from an input of zero bytes.
  std::optional<std::string> input;  // standard input
  int status;
  std::string err;
  std::string out;                             // standard output
  // Names and contents of new files only. An output missing from this map makes the listing check
  // fail, so a run that must write nothing has an empty map.
  std::map<std::string, std::string> outputs;  // files the run adds
};
// GoogleTest finds this by argument type and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one ToolTest already has.
class Batch : public ToolTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batch, ConvertsTheGoodFilesAndReportsTheOthers) {
  const BatchCase& c = GetParam();
  // The directory must end up with the inputs plus the expected outputs and nothing else, so an
  // output left behind for a faulty file is caught as well as a missing one.
  std::set<std::string> expectedListing;
  for (const auto& [name, content] : c.files) {
    write(name, contentOf(content));
    expectedListing.insert(name);
  }
  for (const auto& entry : c.outputs) expectedListing.insert(entry.first);

  const ProcessResult result =
      vell(c.args, c.input ? std::optional(contentOf(*c.input)) : std::nullopt);

  EXPECT_TRUE(ended(result, c.status, contentOf(c.out), c.err));
  EXPECT_EQ(listing(), expectedListing);
  for (const auto& [name, content] : c.outputs) {
    // A missing output has already failed the listing check; the guard only avoids reading a file
    // that is not there.
    if (exists(name)) {
      EXPECT_TRUE(sameBytes(read(name), contentOf(content))) << name;
    }
  }
  // Inputs are compared again after the run, so a conversion that overwrites its source fails even
  // if its output is right.
  for (const auto& [name, content] : c.files) {
    EXPECT_TRUE(sameBytes(read(name), contentOf(content))) << name << " was changed";
  }
}

// Status 3 is expected where a file that cannot be opened is the only fault, and 1 as soon as some
// content is faulty too. In the first case bad.txt and missing.txt both fail, the status is 1, and
// other.txt, named after them, is still converted: a fault must not stop the run. In the second,
// the missing file comes first and good.txtb is still written. The check cases have empty outputs,
// as checking writes no files.
INSTANTIATE_TEST_SUITE_P(
    Mixed, Batch,
    ::testing::Values(
        BatchCase{
            "CompileGoodMalformedMissing",
            {{"good.txt", "@example.txt"}, {"bad.txt", kIndentation}, {"other.txt", "@bytes.txt"}},
            {"compile", "good.txt", "bad.txt", "missing.txt", "other.txt"},
            {},
            1,
            "bad.txt:3: Error: Check line 3 for indentation\n"
            "missing.txt: Error: Input file could not be opened (No such file or directory)\n",
            "",
            {{"good.txtb", "@example.bin"}, {"other.txtb", "@bytes.bin"}}},
        BatchCase{"CompileGoodAndMissingOnly",
                  {{"good.txt", "@example.txt"}},
                  {"compile", "missing.txt", "good.txt"},
                  {},
                  3,
                  "missing.txt: Error: Input file could not be opened (No such file or directory)\n",
                  "",
                  {{"good.txtb", "@example.bin"}}},
        BatchCase{"DecompileGoodDamagedMissing",
                  {{"good.binb", "@example.bin"}, {"short.binb", kShortBinary}},
                  {"decompile", "short.binb", "missing.binb", "good.binb"},
                  {},
                  1,
                  "short.binb: Error: Input file is damaged (shorter than 12 bytes)\n"
                  "missing.binb: Error: Input file could not be opened (No such file or directory)\n",
                  "",
                  {{"good.bin", "@example.dump"}}},
        BatchCase{"CheckTellsTextAndBinaryApart",
                  {{"good.txt", "@example.txt"},
                   {"good.binb", "@example.bin"},
                   {"novalue.txt", kNoValue},
                   {"open.binb", kUnterminated}},
                  {"check", "good.txt", "novalue.txt", "good.binb", "open.binb"},
                  {},
                  1,
                  "novalue.txt:2: Error: Check line 2 for a value after the equals sign\n"
                  "open.binb: Error: Input file is damaged (last string not terminated) at byte 12 "
                  "(the file is cut short: it ends after 16 bytes, inside the string that "
                  "starts at byte 12)\n",
                  "",
                  {}},
        BatchCase{"CheckMissingOnly",
                  {{"good.txt", "@example.txt"}},
                  {"check", "good.txt", "missing.txt"},
                  {},
                  3,
                  "missing.txt: Error: Input file could not be opened (No such file or directory)\n",
                  "",
                  {}},
        BatchCase{"StandardInputIsNamedInFaults",
                  {{"good.txt", "@example.txt"}},
                  {"compile", "good.txt", "-"},
                  kIndentation,
                  1,
                  "<stdin>:3: Error: Check line 3 for indentation\n",
                  "",
                  {{"good.txtb", "@example.bin"}}}),
    e2e::ByName{});

// Dumping several files, one of them faulty: standard output holds exactly
// the texts of the good ones, in order, each after a line with its name.
TEST_F(ToolTest, DumpOutputsOnlyTheGoodFilesInOrder) {
  // The faulty file stands between two good ones, so the test shows that the dump goes on after a
  // fault and that no name line is printed for blank.binb. The message for an empty binary file
  // reads "Input file blank", while the text cases below expect "Input file is blank".
  write("a.binb", contentOf("@example.bin"));
  write("blank.binb", "");
  write("b.binb", contentOf("@bytes.bin"));
  EXPECT_TRUE(ended(vell({"dump", "a.binb", "blank.binb", "b.binb"}), 1,
                    "a.binb\r\n" + contentOf("@example.dump") + "b.binb\r\n" + contentOf("@bytes.dump"),
                    "blank.binb: Error: Input file blank\n"));
}

// The same err is expected from check and from compile, so a case fits only where both commands
// report the fault in identical words.
struct LineCase {
  std::string name;
  std::string text;
  std::string err;  // for a file named in.txt
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Takes its parameter through the interface for the same reason as Batch.
class TextFaultLines : public ToolTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextFaultLines, NameTheLineOfTheFault) {
  const LineCase& c = GetParam();
  write("in.txt", c.text);
  EXPECT_TRUE(ended(vell({"check", "in.txt"}), 1, "", c.err));
  EXPECT_TRUE(ended(vell({"compile", "in.txt"}), 1, "", c.err));
  // Looked at after both commands, so neither may leave a file behind; a compile that fails must
  // not write in.txtb.
  EXPECT_EQ(listing(), std::set<std::string>{"in.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextFaultLines,
    ::testing::Values(
        LineCase{"GroupShorterThanIndentation", kIndentation,
                 "in.txt:3: Error: Check line 3 for indentation\n"},
        LineCase{"AttributeShorterThanIndentation", "XMLB r {\n   a {\n=1\n   }\n}\n",
                 "in.txt:3: Error: Check line 3 for indentation\n"},
        LineCase{"NoValueAfterEquals", kNoValue,
                 "in.txt:2: Error: Check line 2 for a value after the equals sign\n"},
        // Carriage returns are dropped, so each pair is one line end.
        LineCase{"CrLfLinesCountOnce", "XMLB r {\r\n\r\nkey = 1 ;\r\nkey =\r\n}\r\n",
                 "in.txt:4: Error: Check line 4 for a value after the equals sign\n"},
        // After the root has closed, the line that closed it is named.
        LineCase{"SurplusClosingLine", "XMLB r {\n}\n}\n",
                 "in.txt:3: Error: Number of opening brackets does not match number of "
                 "closing brackets (the root group closed at line 2; this closing line has no "
                 "group to close)\n"},
        LineCase{"GroupAfterRootClosed", "XMLB r {\n}\n   a {\n   }\n",
                 "in.txt:3: Error: Number of opening brackets does not match number of "
                 "closing brackets (the root group closed at line 2; this line is outside it)\n"},
        LineCase{"AttributeAfterAClosingLineTooMany",
                 "XMLB r {\n   a {\n   }\n   }\n   k = v ;\n}\n",
                 "in.txt:5: Error: Number of opening brackets does not match number of "
                 "closing brackets (the root group closed at line 4; this line is outside it)\n"},
        LineCase{"BraceOnSecondLine", "XMLB root\n{\n}\n",
                 "in.txt:1: Error: Check first line for opening bracket placement\n"},
        LineCase{"Blank", "", "in.txt: Error: Input file is blank\n"}),
    e2e::ByName{});

}  // namespace
}  // namespace vell::tool_tests
