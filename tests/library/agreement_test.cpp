// The library's three ways into a binary file agree: what compiling writes
// opens as a document that walks to the tree decompiling prints, and a
// damaged file gives the same fault through Document::open, decompile and
// the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binary_builder.hpp"
#include "document_text.hpp"
#include "file_contents.hpp"
#include "vell/vell.hpp"

#ifndef _WIN32
#include <unistd.h>

#include "process.hpp"
#endif

namespace vell {
namespace {

namespace fs = std::filesystem;

using vell::testing::readFile;

// Takes only the regular files directly in the folder, without descending into subfolders, and
// sorts the paths because directory_iterator gives them in no specified order. With the sort,
// failures come up in the same order on each run and platform.
std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Agreement, EveryCompiledFileWalksToTheTreeDecompilingPrints) {
  std::vector<fs::path> sources = filesIn(VELL_FIXTURE_DIR);
  sources.push_back(fs::path(VELL_EXAMPLES_DIR) / "config.txt");
  for (const char* corpus : {"text_to_binary", "round_trip"}) {
    for (const fs::path& file : filesIn(fs::path(VELL_CORPUS_DIR) / corpus))
      sources.push_back(file);
  }
  // Counts the sources that got through compile. Without it, a compile that refused everything
  // would leave the loop with nothing to compare and the test would still pass.
  int compiled = 0;
  for (const fs::path& source : sources) {
    const Result<std::string> binary = compile(readFile(source));
    if (!binary) continue;
    ++compiled;
    // Read as the programs read: a compiled text may hold strings that its
    // text form does not carry, which strict decompiling refuses.
    const Result<std::string> text = decompile(*binary, Reading::lenient);
    ASSERT_TRUE(text) << source << ": " << text.fault().message();
    // Opened without a Reading argument, which means strictly, though the text above was read
    // leniently: a file fresh from compile has to satisfy the strict checks too.
    const Result<Document> document = Document::open(*binary);
    ASSERT_TRUE(document) << source << ": " << document.fault().message();
    EXPECT_EQ(testing::documentText(*document), *text) << source;
  }
  EXPECT_GE(compiled, 10) << "too few sources compiled to show anything";
}

// Both the key k and the group c occur twice in the source, with different contents, so a lookup
// that returned the last match or a later one would show. A missing name gives nullopt, for
// attributes and for children alike.
TEST(Agreement, LookupsFindTheFirstMatch) {
  const Result<std::string> binary = compile(
      "XMLB r {\nk = 1 ;\nk = 2 ;\n   c {\n   n = first ;\n   }\n   c {\n   n = second ;\n   }\n}");
  ASSERT_TRUE(binary);
  const Result<Document> document = Document::open(*binary);
  ASSERT_TRUE(document);
  const Group root = document->root();
  EXPECT_EQ(root.attribute("k"), "1");
  EXPECT_EQ(root.attribute("missing"), std::nullopt);
  // Asserted before the next line dereferences the result, since child returns an optional.
  ASSERT_TRUE(root.child("c"));
  EXPECT_EQ(root.child("c")->attribute("n"), "first");
  EXPECT_EQ(root.child("x"), std::nullopt);
  // The root counts as a group: r and the two groups named c make 3.
  EXPECT_EQ(document->groupCount(), 3u);
}

// One damaged file and the fault expected for it. The last two members have defaults, so a row may
// stop after the position; it then stands for a file that lenient reading refuses too, with no
// reason given.
struct Damaged {
  const char* what;
  std::string bytes;
  FaultKind kind;
  std::uint64_t position;   // of the word or string at fault; 0 where there is none
  bool strictOnly = false;  // the programs, reading leniently, convert it
  std::string reason = {};  // beside the message: a file cut short says so
};

// The header takes 8 bytes, so the first word after it is at byte 8. That word is both the root's
// name offset and the start of the string pool. A record is four words (name, sibling, child,
// attribute count) followed by two words for each attribute, so a lone root without attributes
// ends at 24, where its pool begins.
std::vector<Damaged> damagedFiles() {
  using testing::BinaryBuilder;
  using testing::kNone;
  // Positions follow from that layout. In "a name inside a string" the root fills bytes 8 to 24
  // and its child 24 to 40; the pool starts at 40 with "root", so the child's name offset 41
  // points at the second letter and the fault is at byte 24, the word holding it. In "last string
  // unterminated", "root" and its zero fill 24 to 28, so "ab" starts at 29 and the file ends after
  // 31 bytes.
  return {
      {"empty", "", FaultKind::binaryBlank, 0},
      {"eleven bytes", std::string(11, '\0'), FaultKind::damagedTooShort, 0},
      {"pool start of 8", BinaryBuilder().header().words({8}).text("a").bytes(),
       FaultKind::damagedPoolStart, 8, false,
       "the string pool would start at byte 8, inside the header"},
      {"pool start past the end", BinaryBuilder().header().words({99}).text("a").bytes(),
       FaultKind::damagedPoolStart, 8, false,
       "the file is cut short: it ends after 14 bytes, before byte 99 where its string pool "
       "starts"},
      {"no strings", BinaryBuilder().header().words({12}).bytes(), FaultKind::noEntries, 8, false,
       "the file is cut short: it ends after 12 bytes, where its string pool starts"},
      {"last string unterminated",
       BinaryBuilder().header().words({24, kNone, kNone, 0}).text("root").raw("ab").bytes(),
       FaultKind::damagedUnterminated, 29, false,
       "the file is cut short: it ends after 31 bytes, inside the string that starts at byte "
       "29"},
      {"the only string unterminated",
       BinaryBuilder().header().words({24, kNone, kNone, 0}).raw("ab").bytes(),
       FaultKind::damagedUnterminated, 24, false,
       "the file is cut short: it ends after 26 bytes, inside the string that starts at byte "
       "24"},
      {"record into the pool", BinaryBuilder().header().words({20, kNone, kNone}).text("a").bytes(),
       FaultKind::damagedRecordOverrun, 8},
      {"second record into the pool",
       BinaryBuilder().header().words({36, kNone, kNone, 0, 36, kNone, kNone}).text("a").bytes(),
       FaultKind::damagedRecordOverrun, 24},
      {"pairs into the pool",
       BinaryBuilder().header().words({24, kNone, kNone, 1}).text("a").text("b").bytes(),
       FaultKind::damagedRecordOverrun, 20},
      {"root with a sibling", BinaryBuilder().header().words({24, 40, kNone, 0}).text("a").bytes(),
       FaultKind::damagedRootSibling, 12},
      // Read strictly only: the programs read each of these as other data.
      {"another header",
       BinaryBuilder().words({0, 0}).words({24, kNone, kNone, 0}).text("r").bytes(),
       FaultKind::damagedHeader, 0, true},
      {"a name inside a string",
       BinaryBuilder().header().words({40, kNone, 24, 0, 41, kNone, kNone, 0}).text("root").bytes(),
       FaultKind::damagedOffset, 24, true},
      {"a value past the end, as in a cut file",
       BinaryBuilder().header().words({32, kNone, kNone, 1, 34, 99}).texts({"r", "k"}).bytes(),
       FaultKind::damagedOffsetPastEnd, 28, true},
      {"a child link that leads nowhere",
       BinaryBuilder().header().words({24, kNone, 999, 0}).text("r").bytes(),
       FaultKind::damagedLink, 16, true},
      {"a record no link leads to",
       BinaryBuilder().header().words({40, kNone, kNone, 0, 40, kNone, kNone, 0}).text("r").bytes(),
       FaultKind::damagedStrayRecord, 24, true},
      {"a negative attribute count",
       BinaryBuilder().header().words({24, kNone, kNone, 0x80000000u}).text("r").bytes(),
       FaultKind::damagedAttributeCount, 20, true},
  };
}

TEST(Agreement, DamagedFilesGiveOneFaultEveryWay) {
  for (const Damaged& file : damagedFiles()) {
    // Lenient reading has to succeed for exactly the strictOnly rows. This keeps the flag honest
    // in both directions, and the program test below chooses its branch by it.
    EXPECT_EQ(decompile(file.bytes, Reading::lenient).ok(), file.strictOnly) << file.what;
    const Result<std::string> text = decompile(file.bytes);
    ASSERT_FALSE(text) << file.what;
    EXPECT_EQ(text.fault().kind(), file.kind) << file.what << ": " << text.fault().message();
    EXPECT_EQ(text.fault().position(), file.position) << file.what;
    EXPECT_EQ(text.fault().line(), 0u) << file.what;
    EXPECT_EQ(text.fault().reason(), file.reason) << file.what;
    const Result<Document> document = Document::open(file.bytes);
    ASSERT_FALSE(document) << file.what;
    EXPECT_EQ(document.fault(), text.fault()) << file.what;
  }
}

#ifndef _WIN32
// Runs the real program on each damaged file. The process id in the folder name keeps test runs
// going on at the same time from overwriting each other's files.
TEST(Agreement, DamagedFilesGiveTheSameMessageInTheProgram) {
  const fs::path folder =
      fs::temp_directory_path() / ("vell-agreement-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const Damaged& file : damagedFiles()) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the program starts. Binary mode keeps the bytes unaltered.
    std::ofstream(folder / "in.bin", std::ios::binary) << file.bytes;
    testing::ProcessRequest request;
    request.argv = {VELL_TWOWAY_PROGRAM, (folder / "in.bin").string(),
                    (folder / "out.txt").string()};
    const testing::ProcessResult run = testing::runProcess(request);
    ASSERT_TRUE(run.exited) << file.what << ": " << testing::describeEnd(run);
    if (file.strictOnly) {
      // The programs read as they always have: the lenient text.
      EXPECT_EQ(testing::readFile(folder / "out.txt"), *decompile(file.bytes, Reading::lenient))
          << file.what;
      continue;
    }
    // Built from the kind alone, so the expected message carries neither the position nor the
    // reason of the row.
    const std::string expected = "\n" + Fault(file.kind).message() + "\n\nPress a key to quit";
    // Only the end of the output is compared, as other text may come before it. The size test must
    // stay first: with shorter output the subtraction would wrap around and compare would throw
    // out_of_range.
    EXPECT_TRUE(run.out.size() >= expected.size() &&
                run.out.compare(run.out.size() - expected.size(), expected.size(), expected) == 0)
        << file.what << ": " << run.out.substr(run.out.size() > 120 ? run.out.size() - 120 : 0);
  }
  fs::remove_all(folder);
}
#endif

// Where a binary file is expected, a text source is named as one; read as
// the programs read, it is the damaged binary file they take it for.
TEST(Agreement, ATextSourceIsNamedAsOneWhereABinaryFileIsExpected) {
  for (const std::string& text : {std::string("XMLB r {\r\n}\r\n"), std::string("abc"),
                                 testing::readFile(fs::path(VELL_EXAMPLES_DIR) / "config.txt")}) {
    EXPECT_EQ(detect(text), Form::text) << text;
    const Result<std::string> decompiled = decompile(text);
    ASSERT_FALSE(decompiled) << text;
    EXPECT_EQ(decompiled.fault().message(),
              "Error: Input file is a text source, not a binary file");
    const Result<Document> document = Document::open(text);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.fault(), decompiled.fault());
    // Lenient reading still fails on these texts, but with a fault of another kind, since
    // textSource is given only by the strict reading here.
    const Result<std::string> lenient = decompile(text, Reading::lenient);
    ASSERT_FALSE(lenient);
    EXPECT_NE(lenient.fault().kind(), FaultKind::textSource);
  }
  // A piece of a binary file's header is a binary file cut short.
  EXPECT_EQ(decompile(std::string("\xB1\x11\0\0\1", 5)).fault().kind(), FaultKind::damagedTooShort);
}

TEST(Agreement, TextFaultsCarryTheirLine) {
  struct Case {
    const char* text;
    std::uint64_t line;
    const char* message;
  };
  // Each row names Case because a range-for over nested plain braces could not deduce the element
  // type.
  for (const Case& c :
       {Case{"XMLB r {\n   a {\n  {\n   }\n}", 3, "Error: Check line 3 for indentation"},
        Case{"XMLB r {\n}\n}", 3,
             "Error: Number of opening barckets does not match number of closing brackets"},
        Case{"XMLB r {\n   a {\n   }\n", 1,
             "Error: Number of opening barckets does not match number of closing brackets"},
        Case{"r\n}", 1, "Error: Check first line for opening bracket placement"}}) {
    const Result<std::string> binary = compile(c.text);
    ASSERT_FALSE(binary) << c.text;
    EXPECT_EQ(binary.fault().line(), c.line) << c.text;
    EXPECT_EQ(binary.fault().message(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace vell
