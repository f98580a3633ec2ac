// Every fault line names the file really at fault, input or output, as the
// user wrote it, and ends with the system's reason where the system gave
// one; a FILE of the wrong kind for its command is named as such. Nothing
// is left behind by a run that failed.

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

namespace fs = std::filesystem;

// Runs commands that must fail and holds each to an exact status, an exact fault line and a
// workspace with the same names in it as before. The fixture lays out the inputs and obstacles
// that the rows mention by name, and two tables feed one test body through GetParam. The last test
// stands apart because it has to change permissions, and perhaps the user, around its run.
struct MessageCase {
  std::string name;
  std::vector<std::string> args;
  // In the tables below, 3 means that an input or output could not be opened, 1 that the input was
  // read and refused.
  int status;
  std::string err;
  bool posixReason = false;  // the reason is worded differently on Windows
};
// GoogleTest finds this through the argument's namespace, so it must stay beside MessageCase.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// ToolTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class Message : public ToolTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    write("w.txt", exampleSource());
    write("w.txtb", compiledByVellcompiler(exampleSource()));
    write("bad.json", "{\"name\": \"r\",\n  \"attributes\": [[\"k\", 3]]}\n");
    fs::create_directory(at("folder"));
    // Compiling taken.txt without -o writes to taken.txtb, and this folder occupies that name, so
    // opening the output fails although the input is sound.
    fs::create_directory(at("taken.txtb"));
    write("taken.txt", exampleSource());
  }
};

TEST_P(Message, NamesTheFileAtFaultAndTheReason) {
  const MessageCase& c = GetParam();
  if (c.posixReason && e2e::underEmulator()) GTEST_SKIP() << "the reason is the system's own";
  // Taken after SetUp and before the run, so the comparison at the end shows a leftover output as
  // well as a file that has vanished.
  const std::set<std::string> before = listing();
  EXPECT_TRUE(ended(vell(c.args), c.status, "", c.err));
  EXPECT_EQ(listing(), before);
}

// These rows fail on opening. The expected names show how -o is read: "nodir/" is joined with the
// input's binary name to nodir/w.txtb, while "nodir/w.txt" is used as it stands. Only the rows
// that take a folder as input depend on the system's wording.
INSTANTIATE_TEST_SUITE_P(
    Files, Message,
    ::testing::Values(
        MessageCase{"OutputInMissingFolder",
                    {"compile", "-o", "nodir/", "w.txt"},
                    3,
                    "nodir/w.txtb: Error: Output file could not be opened (No such file or "
                    "directory)\n"},
        MessageCase{"NamedOutputInMissingFolder",
                    {"decompile", "-o", "nodir/w.txt", "w.txtb"},
                    3,
                    "nodir/w.txt: Error: Output file could not be opened (No such file or "
                    "directory)\n"},
        MessageCase{"OutputIsAFolder",
                    {"compile", "taken.txt"},
                    3,
                    "taken.txtb: Error: Output file could not be opened (Is a directory)\n"},
        MessageCase{"MissingInput",
                    {"decompile", "missing.txtb"},
                    3,
                    "missing.txtb: Error: Input file could not be opened (No such file or "
                    "directory)\n"},
        MessageCase{"FolderAsInput",
                    {"compile", "-o", "x.txtb", "folder"},
                    3,
                    "folder: Error: Input file could not be opened (Is a directory)\n",
                    true},
        MessageCase{"FolderAsInputOfCheck",
                    {"check", "folder"},
                    3,
                    "folder: Error: Input file could not be opened (Is a directory)\n",
                    true}),
    e2e::ByName{});

// Here the input opens but is of the wrong kind. The -o names x.txt and x.txtb are not among the
// fixture's files, so an output written by mistake would show up as a new name instead of
// replacing an old file unnoticed. With --json, w.txtb is still recognised as binary, whereas
// w.txt goes to the JSON parser and fails on its first character, the X at 1:1.
INSTANTIATE_TEST_SUITE_P(
    WrongKind, Message,
    ::testing::Values(
        MessageCase{"TextSourceDumped",
                    {"dump", "w.txt"},
                    1,
                    "w.txt: Error: Input file is a text source, not a binary file\n"},
        MessageCase{"TextSourceDecompiled",
                    {"decompile", "-o", "x.txt", "w.txt"},
                    1,
                    "w.txt: Error: Input file is a text source, not a binary file\n"},
        MessageCase{"TextSourceDumpedAsJson",
                    {"dump", "--json", "w.txt"},
                    1,
                    "w.txt: Error: Input file is a text source, not a binary file\n"},
        MessageCase{"BinaryFileCompiled",
                    {"compile", "-o", "x.txtb", "w.txtb"},
                    1,
                    "w.txtb: Error: Input file is a binary file, not a text source\n"},
        MessageCase{"BinaryFileCompiledAsJson",
                    {"compile", "--json", "-o", "x.txtb", "w.txtb"},
                    1,
                    "w.txtb: Error: Input file is a binary file, not JSON\n"},
        MessageCase{"JsonOfTheWrongShape",
                    {"compile", "--json", "-o", "x.txtb", "bad.json"},
                    1,
                    "bad.json:2:25: Error: expected a string or {\"base64\": ...}\n"},
        MessageCase{"JsonChecked",
                    {"check", "--json", "bad.json"},
                    1,
                    "bad.json:2:25: Error: expected a string or {\"base64\": ...}\n"},
        MessageCase{"JsonSyntax",
                    {"compile", "--json", "-o", "x.txtb", "w.txt"},
                    1,
                    "w.txt:1:1: Error: syntax error while parsing value - invalid literal; last "
                    "read: 'X'\n"}),
    e2e::ByName{});

// Permissions bind everyone but the superuser: as root, `vell` runs as the
// user nobody, through setpriv.
TEST_F(ToolTest, ReadOnlyFolderIsNamedWithItsReason) {
  VELL_SKIP_UNDER_EMULATOR();
  write("w.txt", exampleSource());
  fs::create_directory(at("locked"));
  // 0555 lets the folder be entered and listed but no file be created in it. The workspace itself
  // gets 0755, because the user switched to below must be able to enter it and read w.txt.
  ASSERT_EQ(chmod(at("locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir().c_str(), 0755), 0);
  std::vector<std::string> args = {"compile", "-o", "locked/", "w.txt"};
  ProcessResult result;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    // --clear-groups drops the supplementary groups inherited from root, which could otherwise
    // still grant access; setpriv also wants the groups settled when --regid is given.
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups",   toolPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // runFile takes the program apart from its arguments, hence the list from the second element
    // on.
    result = e2e::runFile(argv[0], dir(), {argv.begin() + 1, argv.end()}, std::nullopt);
  } else {
    result = vell(args);
  }
  chmod(at("locked").c_str(), 0755);  // so that the workspace can be removed
  EXPECT_TRUE(ended(result, 3, "",
                    "locked/w.txtb: Error: Output file could not be opened (Permission denied)\n"));
  // Written out in full, since this test uses the plain ToolTest and has none of the files that
  // Message prepares.
  EXPECT_EQ(listing(), (std::set<std::string>{"locked", "w.txt"}));
}

}  // namespace
}  // namespace vell::tool_tests
