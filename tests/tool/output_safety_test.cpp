// An output changes only when its whole conversion succeeded: after any
// fault a file that already had the output's name is left byte for byte as
// it was, and no temporary file is left beside it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "binary_builder.hpp"
#include "file_size_limit.hpp"
#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

namespace fs = std::filesystem;
using e2e::sameBytes;

const std::string kOld = "an older output\n";
const std::string kIndentation = "XMLB r {\n   a {\n{\n   }\n   }\n}\n";

struct KeptCase {
  std::string name;
  std::map<std::string, std::string> files;  // written before the run; all are kept as they are
  std::vector<std::string> args;
  std::optional<std::string> input;
  int status;
  std::string err;
  std::set<std::string> added = {};  // outputs the run adds: the example compiled
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class FailedConversion : public ToolTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(FailedConversion, LeavesTheExistingOutputAsItWas) {
  const KeptCase& c = GetParam();
  fs::create_directory(at("out"));
  std::set<std::string> expectedListing = {"out"};
  for (const auto& [name, bytes] : c.files) {
    write(name, bytes);
    expectedListing.insert(name);
  }
  expectedListing.insert(c.added.begin(), c.added.end());

  const ProcessResult result = vell(c.args, c.input);

  EXPECT_TRUE(ended(result, c.status, "", c.err));
  EXPECT_EQ(listing(), expectedListing);
  for (const auto& [name, bytes] : c.files) EXPECT_TRUE(sameBytes(read(name), bytes)) << name;
  for (const std::string& name : c.added) {
    if (exists(name)) {
      EXPECT_TRUE(sameBytes(read(name), compiledByVellcompiler(exampleSource())));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedConversion,
    ::testing::Values(
        KeptCase{"MalformedText",
                 {{"in.txt", kIndentation}, {"in.txtb", kOld}},
                 {"compile", "in.txt"},
                 {},
                 1,
                 "in.txt:3: Error: Check line 3 for indentation\n"},
        KeptCase{"MalformedTextFromPipe",
                 {{"kept.bin", kOld}},
                 {"compile", "-o", "kept.bin", "-"},
                 kIndentation,
                 1,
                 "<stdin>:3: Error: Check line 3 for indentation\n"},
        KeptCase{"DamagedBinary",
                 {{"in.binb", std::string("\xB1\x11\x00\x00\x01", 5)}, {"kept.txt", kOld}},
                 {"decompile", "-o", "kept.txt", "in.binb"},
                 {},
                 1,
                 "in.binb: Error: Input file is damaged (shorter than 12 bytes)\n"},
        // Megabytes of text are written beside the output before the damage.
        KeptCase{"DamagedBehindManyRecords",
                 {{"in.binb", testing::overrunBehindManyRecords()}, {"kept.txt", kOld}},
                 {"decompile", "-o", "kept.txt", "in.binb"},
                 {},
                 1,
                 "in.binb: Error: Input file is damaged (group record runs into the string "
                 "pool) at byte 800004\n"},
        KeptCase{
            "MissingInput",
            {{"kept.bin", kOld}},
            {"compile", "-o", "kept.bin", "missing.txt"},
            {},
            3,
            "missing.txt: Error: Input file could not be opened (No such file or directory)\n"},
        KeptCase{
            "OutputDirectoryMissing",
            {{"in.txt", exampleSource()}},
            {"compile", "-o", "nowhere/in.bin", "in.txt"},
            {},
            3,
            "nowhere/in.bin: Error: Output file could not be opened (No such file or directory)\n"},
        KeptCase{"SameFile",
                 {{"in.txt", kOld}},
                 {"compile", "-o", "in.txt", "in.txt"},
                 {},
                 3,
                 "in.txt: Error: Input and output files are the same\n"},
        KeptCase{"SameFileInAnotherSpelling",
                 {{"in.txtb", kOld}},
                 {"decompile", "./in.txtb", "-o", "out/../in.txtb"},
                 {},
                 3,
                 "./in.txtb: Error: Input and output files are the same\n"},
        KeptCase{"OneOfSeveralIntoADirectory",
                 {{"good.txt", exampleSource()}, {"bad.txt", kIndentation}, {"out/bad.txtb", kOld}},
                 {"compile", "-o", "out", "good.txt", "bad.txt"},
                 {},
                 1,
                 "bad.txt:3: Error: Check line 3 for indentation\n",
                 {"out/good.txtb"}}),
    e2e::ByName{});

// A write that fails halfway: the file size limit stops the output after its
// first block. The old output stays and the temporary file is removed.
// The output may grow only up to a limit, so that the first write, one in
// the middle or the last one fails, for outputs below and above one buffer:
// the old output stays as it was, no temporary file is left, and the message
// carries the system's reason.
struct WriteLimitCase {
  std::string name;
  bool compile;
  int lines;
  std::string where;
};

class FailedWrite : public ToolTest, public ::testing::WithParamInterface<WriteLimitCase> {};

TEST_P(FailedWrite, LeavesTheExistingOutputAndNoTemporaryFile) {
  VELL_SKIP_UNDER_EMULATOR();
  if (!testing::canLimitFileSize()) GTEST_SKIP() << "no prlimit here";
  const WriteLimitCase& c = GetParam();
  std::string big = "XMLB big {\n";
  for (int i = 0; i < c.lines; ++i)
    big += "key" + std::to_string(i) + " = value " + std::to_string(i) + " ;\n";
  big += "}\n";
  write("big.txt", big);
  write("big.txtb", compiledByVellcompiler(big));
  const std::string input = c.compile ? "big.txt" : "big.txtb";
  const std::string output = c.compile ? "out.txtb" : "out.txt";
  ASSERT_TRUE(ended(vell({c.compile ? "compile" : "decompile", "-o", output, input}), 0, "", ""));
  const std::uint64_t whole = read(output).size();
  const std::uint64_t limit = testing::limitFailing(c.where, whole);
  write(output, kOld);

  testing::ProcessRequest request;
  request.argv = testing::underFileSizeLimit(
      limit, {toolPath().string(), c.compile ? "compile" : "decompile", "-o", output, input});
  request.workingDirectory = dir().string();
  const ProcessResult result = testing::runProcess(request);

  EXPECT_TRUE(ended(result, 3, "",
                    output + ": Error: Output file could not be written (File too large)\n"));
  EXPECT_EQ(read(output), kOld) << "limit " << limit << " of " << whole << " bytes";
  EXPECT_EQ(listing(), (std::set<std::string>{"big.txt", "big.txtb", output}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWrite, FailedWrite,
    ::testing::Values(WriteLimitCase{"CompileSmallFirst", true, 2000, "first"},
                      WriteLimitCase{"CompileSmallLast", true, 2000, "last"},
                      WriteLimitCase{"CompileLargeFirst", true, 60000, "first"},
                      WriteLimitCase{"CompileLargeMiddle", true, 60000, "middle"},
                      WriteLimitCase{"CompileLargeLast", true, 60000, "last"},
                      WriteLimitCase{"DecompileSmallMiddle", false, 2000, "middle"},
                      WriteLimitCase{"DecompileLargeFirst", false, 60000, "first"},
                      WriteLimitCase{"DecompileLargeMiddle", false, 60000, "middle"},
                      WriteLimitCase{"DecompileLargeLast", false, 60000, "last"}),
    e2e::ByName{});

// Standard output on a full device: every command that writes there names
// the failure with the system's reason.
TEST_F(ToolTest, AFullStandardOutputIsNamedWithTheSystemsReason) {
  VELL_SKIP_UNDER_EMULATOR();
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  write("in.txt", "XMLB r {\n  slip = 1 ;\n}\n");
  write("in.txtb", compiledByVellcompiler(exampleSource()));
  const std::vector<std::vector<std::string>> commands{
      {"fmt", "-o", "-", "in.txt"}, {"decompile", "-o", "-", "in.txtb"}, {"dump", "in.txtb"}};
  for (const std::vector<std::string>& args : commands) {
    testing::ProcessRequest request;
    request.argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full", toolPath().string()};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.workingDirectory = dir().string();
    const ProcessResult result = testing::runProcess(request);
    EXPECT_TRUE(ended(result, 3, "",
                      "<stdout>: Error: Output file could not be written (No space left on "
                      "device)\n"))
        << args[0];
  }
}

// A named pipe cannot be replaced by a file: the output is written into it.
TEST_F(ToolTest, NamedPipeOutputIsWrittenInPlace) {
  VELL_SKIP_UNDER_EMULATOR();
  write("in.txt", exampleSource());
  ASSERT_EQ(mkfifo(at("out.fifo").c_str(), 0600), 0);
  // A reader is there before the writer comes, so the writer's open does not block.
  const int reader = open(at("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  const ProcessResult result = vell({"compile", "-o", "out.fifo", "in.txt"});

  std::string received;
  char block[4096];
  for (ssize_t got; (got = ::read(reader, block, sizeof block)) > 0;) received.append(block, got);
  close(reader);
  EXPECT_TRUE(ended(result, 0, "", ""));
  EXPECT_TRUE(sameBytes(received, compiledByVellcompiler(exampleSource())));
  struct stat info {};
  ASSERT_EQ(lstat(at("out.fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(listing(), (std::set<std::string>{"in.txt", "out.fifo"}));
}

TEST_F(ToolTest, ReplacedOutputKeepsItsPermissions) {
  VELL_SKIP_UNDER_EMULATOR();
  write("in.txt", exampleSource());
  write("in.txtb", kOld);
  ASSERT_EQ(chmod(at("in.txtb").c_str(), 0640), 0);

  EXPECT_TRUE(ended(vell({"compile", "in.txt"}), 0, "", ""));

  struct stat info {};
  ASSERT_EQ(stat(at("in.txtb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(sameBytes(read("in.txtb"), compiledByVellcompiler(exampleSource())));
}

TEST_F(ToolTest, NewOutputGetsReadWriteForEveryoneNarrowedByUmask) {
  VELL_SKIP_UNDER_EMULATOR();
  write("in.txt", exampleSource());
  const mode_t mask = umask(0);
  umask(mask);  // the child inherits it

  EXPECT_TRUE(ended(vell({"compile", "in.txt"}), 0, "", ""));

  struct stat info {};
  ASSERT_EQ(stat(at("in.txtb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

// An output named by a symbolic link: a link to a file (through any number
// of links) gets the file it points at replaced and stays a link; a link
// that leads to no file, or round in a loop, is refused and left as it is,
// and no file is made anywhere.
struct LinkCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> links;  // name, what it points at
  std::vector<std::string> folders;
  std::optional<std::string> target;  // the file holding kOld that gets the output
  int status;
  std::string err;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class OutputLink : public ToolTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(OutputLink, ReplacesTheFileItLeadsToOrIsRefused) {
  VELL_SKIP_UNDER_EMULATOR();
  const LinkCase& c = GetParam();
  write("in.txt", exampleSource());
  std::set<std::string> expectedListing = {"in.txt"};
  for (const std::string& folder : c.folders) {
    fs::create_directory(at(folder));
    expectedListing.insert(folder);
  }
  if (c.target) {
    write(*c.target, kOld);
    expectedListing.insert(*c.target);
  }
  for (const auto& [link, pointsAt] : c.links) {
    fs::create_symlink(pointsAt, at(link));
    expectedListing.insert(link);
  }

  const ProcessResult result = vell({"compile", "-o", "link.bin", "in.txt"});

  EXPECT_TRUE(ended(result, c.status, "", c.err));
  for (const auto& [link, pointsAt] : c.links) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at(link)))) << link;
    std::error_code notALink;
    EXPECT_EQ(fs::read_symlink(at(link), notALink), fs::path(pointsAt)) << link;
  }
  if (c.target) {
    EXPECT_TRUE(
        sameBytes(read(*c.target), c.status == 0 ? compiledByVellcompiler(exampleSource()) : kOld));
  }
  EXPECT_EQ(listing(), expectedListing);
}

const std::string kDangling =
    "link.bin: Error: Output file could not be opened (Symbolic link leads to no file)\n";
const std::string kLooping =
    "link.bin: Error: Output file could not be opened (Too many levels of symbolic links)\n";

INSTANTIATE_TEST_SUITE_P(
    Links, OutputLink,
    ::testing::Values(
        LinkCase{"ToAFile", {{"link.bin", "target.bin"}}, {}, "target.bin", 0, ""},
        LinkCase{"ThroughTwoLinks",
                 {{"link.bin", "middle.bin"}, {"middle.bin", "target.bin"}},
                 {},
                 "target.bin",
                 0,
                 ""},
        LinkCase{"ToAFileInAnotherFolder",
                 {{"link.bin", "sub/target.bin"}},
                 {"sub"},
                 "sub/target.bin",
                 0,
                 ""},
        LinkCase{"ToNoFile", {{"link.bin", "missing.bin"}}, {}, std::nullopt, 3, kDangling},
        LinkCase{"ThroughALinkToNoFile",
                 {{"link.bin", "middle.bin"}, {"middle.bin", "missing.bin"}},
                 {},
                 std::nullopt,
                 3,
                 kDangling},
        LinkCase{"IntoAMissingFolder",
                 {{"link.bin", "nowhere/missing.bin"}},
                 {},
                 std::nullopt,
                 3,
                 kDangling},
        LinkCase{"InALoop",
                 {{"link.bin", "other.bin"}, {"other.bin", "link.bin"}},
                 {},
                 std::nullopt,
                 3,
                 kLooping},
        LinkCase{"ToItself", {{"link.bin", "link.bin"}}, {}, std::nullopt, 3, kLooping}),
    e2e::ByName{});

// Protection against writing is respected: a read-only output, or one in a
// directory where no file can be created, is not touched.
TEST_F(ToolTest, ProtectedOutputsAreNotReplaced) {
  VELL_SKIP_UNDER_EMULATOR();
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  write("in.txt", exampleSource());
  write("in.txtb", kOld);
  ASSERT_EQ(chmod(at("in.txtb").c_str(), 0444), 0);
  fs::create_directory(at("locked"));
  write("locked/in.txtb", kOld);
  ASSERT_EQ(chmod(at("locked").c_str(), 0555), 0);

  const ProcessResult readOnly = vell({"compile", "in.txt"});
  const ProcessResult lockedDirectory = vell({"compile", "-o", "locked/in.txtb", "in.txt"});
  chmod(at("locked").c_str(), 0755);  // so that the workspace can be removed

  EXPECT_TRUE(ended(readOnly, 3, "",
                    "in.txtb: Error: Output file could not be opened (Permission denied)\n"));
  EXPECT_TRUE(
      ended(lockedDirectory, 3, "",
            "locked/in.txtb: Error: Output file could not be opened (Permission denied)\n"));
  EXPECT_EQ(read("in.txtb"), kOld);
  EXPECT_EQ(read("locked/in.txtb"), kOld);
  EXPECT_EQ(listing(), (std::set<std::string>{"in.txt", "in.txtb", "locked", "locked/in.txtb"}));
}

}  // namespace
}  // namespace vell::tool_tests
