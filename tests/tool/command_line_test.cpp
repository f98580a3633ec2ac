// The command line: usage errors end with status 2 before anything is read or
// written, --help and --version answer on standard output, and -o names a
// file, standard output or a directory.

#include <set>

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

namespace fs = std::filesystem;
using e2e::sameBytes;

// Runs the vell program on a small set of files and checks its exit status, standard output,
// standard error and the files it leaves. The fixture lays out the same inputs for each test and
// then records their names in before_, so a test can compare a later listing with that starting
// point. Two suites derived from it take their command lines from tables: one of refused command
// lines, one of option spellings that must give the same output. The remaining tests cover help,
// version, report formats and where output goes, often using one run's output as the expected text
// of another.
class CommandLine : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    write("a.txt", exampleSource());
    write("b.txt", byteValuesSource());
    fs::create_directories(at("out"));
    // The two folders hold a file of the same name, so compiling both into out would give
    // out/x.txtb twice; the TwoFilesOneOutput case relies on that.
    fs::create_directories(at("one"));
    fs::create_directories(at("two"));
    write("one/x.txt", exampleSource());
    write("two/x.txt", exampleSource());
    // Taken last, so that the inputs above count as already there. Taken earlier, it would make
    // them look like files the command had written.
    before_ = listing();
  }
  // Returns what was printed even when the run went wrong: an ASSERT cannot be used in a function
  // that returns a value, so the failure is recorded and the caller goes on.
  std::string usageText() const {
    const ProcessResult help = vell({"--help"});
    EXPECT_TRUE(help.exited && help.exitCode == 0) << testing::describeEnd(help);
    return help.out;
  }
  // Directories are listed as well as files, so a test that makes one has to add it to its
  // expected set.
  std::set<std::string> before_;
};

struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  // Only the middle of the message; the test puts "vell: " before it and the pointer to the help
  // after it.
  std::string problem;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class UsageError : public CommandLine, public ::testing::WithParamInterface<UsageCase> {};

// One line: the problem, then where the command's whole usage is found.
TEST_P(UsageError, EndsWithStatusTwoAndTouchesNothing) {
  const UsageCase& c = GetParam();
  // Standard input carries text in each case, so a command that wrongly accepted "-" would have
  // something to work on and would not end with the expected status and empty output.
  const ProcessResult result = vell(c.args, "XMLB piped {\n}\n");
  // The commands whose own help a refusal points to. "help" is not among them, so {"help",
  // "convert"} points to plain 'vell help', as do the unknown "convert" and "Compile".
  const std::set<std::string> commands{"compile", "decompile", "dump", "check", "fmt", "get", "lsp"};
  const std::string help =
      !c.args.empty() && commands.count(c.args[0]) ? "vell help " + c.args[0] : "vell help";
  // For NoFile, {"compile"}, the whole of standard error is "vell: no FILE given; see 'vell help
  // compile'" and a line end.
  EXPECT_TRUE(ended(result, 2, "", "vell: " + c.problem + "; see '" + help + "'\n"));
  EXPECT_EQ(listing(), before_);
}

// Many cases name files the fixture never makes, such as x.bin or x.binb: the complaint must be
// about the arguments, not about a file that cannot be opened. Where an option has two spellings
// the message uses the one typed, and for a repeated option the later one: "-ox --output=y" is
// reported as "--output given twice".
INSTANTIATE_TEST_SUITE_P(
    Refused, UsageError,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "no command given"},
        UsageCase{"UnknownCommand", {"convert", "a.txt"}, "unknown command 'convert'"},
        UsageCase{"CommandsAreCaseSensitive", {"Compile", "a.txt"}, "unknown command 'Compile'"},
        UsageCase{"UnknownOption", {"compile", "-c", "a.txt"}, "unknown option '-c'"},
        UsageCase{"NoFile", {"compile"}, "no FILE given"},
        UsageCase{"NoFileAfterOutput", {"decompile", "-o", "out"}, "no FILE given"},
        UsageCase{"OutputWithoutName", {"compile", "a.txt", "-o"}, "-o needs an output name"},
        UsageCase{"OutputTwice", {"compile", "-o", "x", "-o", "y", "a.txt"}, "-o given twice"},
        UsageCase{"SeveralFilesIntoMissingDirectory",
                  {"compile", "-o", "nowhere", "a.txt", "b.txt"},
                  "with several FILEs, -o must name an existing directory"},
        UsageCase{"SeveralFilesIntoAFile",
                  {"compile", "-o", "a.txt", "a.txt", "b.txt"},
                  "with several FILEs, -o must name an existing directory"},
        UsageCase{"SeveralFilesToStandardOutput",
                  {"decompile", "-o", "-", "a.txt", "b.txt"},
                  "with several FILEs, -o must name an existing directory"},
        UsageCase{"StandardInputTwice",
                  {"check", "-", "a.txt", "-"},
                  "standard input (\"-\") named twice"},
        UsageCase{"StandardInputIntoADirectory",
                  {"compile", "-o", "out", "a.txt", "-"},
                  "standard input has no name to give its output in out"},
        UsageCase{"DecompileNameWithoutFinalB",
                  {"decompile", "x.bin"},
                  "no output name can be derived from x.bin (it does not end in \"b\"): give "
                  "one with -o"},
        UsageCase{"DecompileIntoADirectoryWithoutFinalB",
                  {"decompile", "-o", "out", "x.bin"},
                  "no output name can be derived from x.bin (it does not end in \"b\"): give "
                  "one with -o"},
        UsageCase{"CompileJsonNameWithoutJsonEnd",
                  {"compile", "--json", "x.txt"},
                  "no output name can be derived from x.txt (it does not end in \".json\"): "
                  "give one with -o"},
        UsageCase{"JsonForDecompile",
                  {"decompile", "--json", "x.binb"},
                  "--json is not used with decompile (use dump --to-json)"},
        // The input form's spelling is not the output form's.
        UsageCase{"FromJsonForDump", {"dump", "--from-json", "x.binb"},
                  "--from-json is not used with dump"},
        UsageCase{"ToJsonForCompile", {"compile", "--to-json", "x.txt"},
                  "--to-json is not used with compile"},
        UsageCase{"ToJsonForDecompile", {"decompile", "--to-json", "x.binb"},
                  "--to-json is not used with decompile (use dump --to-json)"},
        UsageCase{"CheckFormatOther", {"check", "--format=xml", "x.txt"},
                  "--format takes json or plain, not 'xml'"},
        UsageCase{"FormatForCompile", {"compile", "--format=json", "x.txt"},
                  "--format is not used with compile"},
        UsageCase{"StrictForDump", {"dump", "--strict", "x.txtb"}, "--strict is not used with dump"},
        UsageCase{"LongOutputForDump", {"dump", "--output=x", "a.txt"},
                  "--output is not used with dump"},
        UsageCase{"LongOutputWithoutName", {"compile", "a.txt", "--output"},
                  "--output needs an output name"},
        UsageCase{"LongOutputEmpty", {"compile", "--output=", "a.txt"},
                  "--output needs an output name"},
        UsageCase{"OutputTwiceSpelledApart", {"compile", "-ox", "--output=y", "a.txt"},
                  "--output given twice"},
        UsageCase{"ValueForAFlag", {"check", "--strict=yes", "a.txt"}, "--strict takes no value"},
        UsageCase{"FormatWithoutValue", {"check", "a.txt", "--format"}, "--format needs a value"},
        UsageCase{"ShortHelpRunOn", {"compile", "-hx", "a.txt"}, "unknown option '-hx'"},
        UsageCase{"UnknownLongOption", {"check", "--stric", "a.txt"}, "unknown option '--stric'"},
        UsageCase{"LspWithAFile", {"lsp", "x.txt"}, "lsp takes no FILE and no option but --stdio"},
        UsageCase{"HelpForNoCommand", {"help", "convert"}, "no help for 'convert': no such command"},
        UsageCase{"HelpForTwoCommands", {"help", "dump", "check"}, "help takes one COMMAND at most"},
        UsageCase{"OutputForDump", {"dump", "-o", "x", "a.txt"}, "-o is not used with dump"},
        UsageCase{"OutputForCheck", {"check", "-o", "x", "a.txt"}, "-o is not used with check"},
        UsageCase{"GetWithoutPath", {"get", "a.txt"}, "get needs a FILE and a PATH"},
        UsageCase{"GetWithTooMuch", {"get", "a.txt", "p", "k", "x"},
                  "get takes one FILE, one PATH and one KEY at most"},
        UsageCase{"GetWithOutput", {"get", "-o", "x", "a.txt", "p"}, "-o is not used with get"},
        UsageCase{"GetFromStandardInput", {"get", "-", "p"},
                  "get reads a named FILE, not standard input"},
        UsageCase{"TwoFilesOneOutput",
                  {"compile", "-o", "out", "one/x.txt", "two/x.txt"},
                  "one/x.txt and two/x.txt would both write out/x.txtb"}),
    e2e::ByName{});

// Each spelling of an option that takes a value gives it the same.
struct SpellingCase {
  std::string name;
  std::vector<std::string> args;
  // Relative to the test's directory. For a directory given as output it includes the default
  // name, as in out/a.txtb.
  std::string output;  // the file written
};
void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }

class OptionSpelling : public CommandLine, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(OptionSpelling, NamesTheOutput) {
  const SpellingCase& c = GetParam();
  // ASSERT rather than EXPECT, since after a failed run there may be no output file to read.
  ASSERT_TRUE(ended(vell(c.args), 0, "", ""));
  EXPECT_TRUE(sameBytes(read(c.output), compiledByVellcompiler(exampleSource())));
  // a.txtb is the default name beside the input. Its absence shows that the option replaced the
  // default instead of adding a second output.
  EXPECT_FALSE(exists("a.txtb"));
}

// In "--output=a=b" only the first "=" separates the option from its value, so the file is named
// a=b.
INSTANTIATE_TEST_SUITE_P(
    Output, OptionSpelling,
    ::testing::Values(
        SpellingCase{"Separate", {"compile", "-o", "x.bin", "a.txt"}, "x.bin"},
        SpellingCase{"Joined", {"compile", "-ox.bin", "a.txt"}, "x.bin"},
        SpellingCase{"LongWithEquals", {"compile", "--output=x.bin", "a.txt"}, "x.bin"},
        SpellingCase{"LongSeparate", {"compile", "--output", "x.bin", "a.txt"}, "x.bin"},
        SpellingCase{"LongIntoADirectory", {"compile", "a.txt", "--output=out"}, "out/a.txtb"},
        // A name that starts with "-" is the value all the same.
        SpellingCase{"JoinedDashName", {"compile", "-o-x", "a.txt"}, "-x"},
        SpellingCase{"LongEqualsInName", {"compile", "--output=a=b", "a.txt"}, "a=b"}),
    e2e::ByName{});

// The same report however --format is spelled, and --format=plain is the default.
TEST_F(CommandLine, FormatSpellings) {
  write("bad.txt", "XMLB r {\n}\n}\n");
  const ProcessResult json = vell({"check", "--format=json", "bad.txt"});
  // A fault found in the file ends with status 1; status 2 is kept for a wrong command line.
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_NE(json.out.find("\"kind\":\"bracket_count\""), std::string::npos) << json.out;
  // vell spells its own words right; the programs keep theirs.
  EXPECT_NE(json.out.find("opening brackets does"), std::string::npos) << json.out;
  // The first run's output is the expected text here, so the two spellings must agree byte for
  // byte while only a few words of the JSON are fixed above.
  EXPECT_TRUE(ended(vell({"check", "--format", "json", "bad.txt"}), 1, json.out, json.err));
  const ProcessResult plain = vell({"check", "bad.txt"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.err,
            "bad.txt:3: Error: Number of opening brackets does not match number of closing "
            "brackets (the root group closed at line 2; this closing line has no group to "
            "close)\n");
  EXPECT_TRUE(ended(vell({"check", "--format=plain", "bad.txt"}), 1, plain.out, plain.err));
}

// Every command the usage lists has its own help, help itself included, and
// the usage shows every option each command takes.
TEST_F(CommandLine, EveryCommandHasItsHelp) {
  const std::string text = usageText();
  for (const char* command :
       {"compile", "decompile", "dump", "check", "fmt", "get", "lsp", "help"}) {
    const ProcessResult help = vell({"help", command});
    // The output is compared with itself, so this checks only the status and the empty standard
    // error; the next line checks how the text begins.
    EXPECT_TRUE(ended(help, 0, help.out, "")) << command;
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with".
    EXPECT_EQ(help.out.rfind(std::string("Usage: vell ") + command, 0), 0u) << help.out;
    // The line end, the two spaces of indent and the space after the name tie the match to a row
    // of the command list; "help" inside "--help" would not do.
    EXPECT_NE(text.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
  EXPECT_TRUE(ended(vell({"help", "--help"}), 0, vell({"help", "help"}).out, ""));
  EXPECT_TRUE(ended(vell({"help", "-h"}), 0, vell({"help", "help"}).out, ""));
  for (const char* shown : {"[--to-json]", "[--format=json|plain]", "[--stdio]"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  const std::string get = vell({"help", "get"}).out;
  // The line end is part of the expected text, so an option added to or dropped from get's
  // synopsis fails here.
  EXPECT_EQ(get.rfind("Usage: vell get [--to-json] [--lenient] FILE PATH [KEY]\n", 0), 0u) << get;
}

TEST_F(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
  const std::string text = usageText();
  EXPECT_EQ(text.rfind(kUsageStart, 0), 0u) << text;
  for (const char* command : {"compile", "decompile", "dump", "check", "--version"}) {
    EXPECT_NE(text.find(command), std::string::npos) << command;
  }
  EXPECT_TRUE(ended(vell({"-h"}), 0, text, ""));
  EXPECT_TRUE(ended(vell({"help"}), 0, text, ""));
  // A command's own help, the same however it is asked for.
  for (const char* command : {"compile", "decompile", "dump", "check", "get"}) {
    const ProcessResult help = vell({"help", command});
    EXPECT_TRUE(ended(help, 0, help.out, "")) << command;
    EXPECT_EQ(help.out.rfind(std::string("Usage: vell ") + command, 0), 0u) << help.out;
    // The file named before --help must not be compiled, dumped or otherwise handled; the listing
    // at the end of the test confirms that nothing was written.
    EXPECT_TRUE(ended(vell({command, "a.txt", "--help"}), 0, help.out, "")) << command;
  }
  EXPECT_EQ(listing(), before_);
}

// The descriptions in the usage start in one column, on every line that has
// one after a command's options.
TEST_F(CommandLine, HelpIsAligned) {
  const std::string text = usageText();
  std::set<std::size_t> columns;
  std::size_t lines = 0;
  // Steps through the text one line end at a time; a last line without one would not be looked at.
  // Inside the loop, at hides the fixture's function of that name.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), 80u) << line;
    // The last pair of spaces in the line is taken as the gap before the description, so a
    // description must not have two spaces in a row itself.
    const std::size_t gap = line.rfind("  ");
    if (line.rfind("  ", 0) != 0 || gap == std::string::npos) continue;
    const std::size_t column = line.find_first_not_of(' ', gap);
    // A row without a description has only its indent as a gap and gives a small column, such as
    // 2.
    if (column < 20) continue;  // the options after a command's name
    columns.insert(column);
    ++lines;
  }
  // Without a minimum, a usage text in which the loop recognised too few rows could still pass the
  // one-column check.
  EXPECT_GE(lines, 6u) << text;
  EXPECT_EQ(columns.size(), 1u) << text;
}

// Whatever its name, a text source given to decompile is named as one.
TEST_F(CommandLine, DecompilingATextSourceSaysSo) {
  // The name has no final "b", yet the answer is status 1 and not the usage error that the absent
  // x.bin gets: for a file that is there, being a text source is reported first.
  write("config.txt", exampleSource());
  // A fresh listing, because config.txt was added after before_ was taken.
  const std::set<std::string> before = listing();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"decompile", "config.txt"},
        std::vector<std::string>{"decompile", "-o", "out", "config.txt"}}) {
    EXPECT_TRUE(ended(vell(args), 1, "",
                      "config.txt: Error: Input file is a text source, not a binary file\n"));
  }
  EXPECT_EQ(listing(), before);
}

TEST_F(CommandLine, VersionPrintsTheVersion) {
  // The macro must expand to a string literal, as it is joined to its neighbours by literal
  // concatenation.
  EXPECT_TRUE(ended(vell({"--version"}), 0, "vell " VELL_PROJECT_VERSION "\n", ""));
}

TEST_F(CommandLine, SeveralFilesGoIntoTheOutputDirectoryUnderTheirDefaultNames) {
  // The folder part of one/x.txt is dropped, so its output is out/x.txtb and not out/one/x.txtb.
  EXPECT_TRUE(ended(vell({"compile", "-o", "out", "a.txt", "one/x.txt"}), 0, "", ""));
  EXPECT_TRUE(sameBytes(read("out/a.txtb"), compiledByVellcompiler(exampleSource())));
  EXPECT_TRUE(sameBytes(read("out/x.txtb"), compiledByVellcompiler(exampleSource())));

  // And back, into a directory named with a trailing separator: x.txtb less its last character.
  fs::create_directory(at("back"));
  EXPECT_TRUE(ended(vell({"decompile", "out/x.txtb", "-o", "back/"}), 0, "", ""));
  EXPECT_TRUE(sameBytes(read("back/x.txt"), exampleSource()));

  // Comparing the full listing also shows that no output appeared beside the inputs, such as
  // a.txtb or one/x.txtb.
  std::set<std::string> expected = before_;
  expected.insert({"out/a.txtb", "out/x.txtb", "back", "back/x.txt"});
  EXPECT_EQ(listing(), expected);
}

TEST_F(CommandLine, OneFileIntoAnExistingDirectory) {
  // Because out exists as a directory, even a single FILE is written inside it under its default
  // name.
  EXPECT_TRUE(ended(vell({"compile", "-o", "out", "b.txt"}), 0, "", ""));
  EXPECT_TRUE(sameBytes(read("out/b.txtb"), compiledByVellcompiler(byteValuesSource())));
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  // After "--" the word "-o" is a FILE like another, and its default output name gains a "b": -ob.
  write("-o", exampleSource());
  EXPECT_TRUE(ended(vell({"compile", "--", "-o"}), 0, "", ""));
  EXPECT_TRUE(sameBytes(read("-ob"), compiledByVellcompiler(exampleSource())));
}

TEST_F(CommandLine, StandardInputAmongFilesGoesToStandardOutput) {
  // The piped source differs from a.txt, so output sent to the wrong place would show. Only the
  // piped input's result may appear on standard output; the named files still get their default
  // outputs.
  const ProcessResult result = vell({"compile", "a.txt", "-", "b.txt"}, byteValuesSource());
  EXPECT_TRUE(ended(result, 0, compiledByVellcompiler(byteValuesSource()), ""));
  EXPECT_TRUE(sameBytes(read("a.txtb"), compiledByVellcompiler(exampleSource())));
  EXPECT_TRUE(sameBytes(read("b.txtb"), compiledByVellcompiler(byteValuesSource())));
}

// A one-character name less its last character names nothing.

}  // namespace
}  // namespace vell::tool_tests
