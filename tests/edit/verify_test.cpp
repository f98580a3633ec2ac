// vell::verify: a binary file as compiling writes it has no warning; one cut
// short after any zero byte, or with words that name nothing, is flagged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary_builder.hpp"
#include "file_contents.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;

using vell::testing::readFile;

// A few files as compiling writes them: shared strings, nesting, empty texts.
std::vector<std::string> compiledFixtures() {
  std::vector<std::string> files;
  for (const testing::Example& example : testing::examples()) files.push_back(example.binary);
  for (const char* source : {VELL_EXAMPLES_DIR "/config.txt", VELL_FIXTURE_DIR "/layout_example.txt",
                             VELL_CORPUS_DIR "/text_to_binary/valid-empty-key-value.txt"}) {
    Result<std::string> binary = compile(readFile(source));
    EXPECT_TRUE(binary) << source;
    if (binary) files.push_back(std::move(*binary));
  }
  return files;
}

TEST(Verify, FilesAsCompilingWritesThemHaveNoWarning) {
  for (const std::string& file : compiledFixtures()) {
    const Result<std::vector<Warning>> warnings = verify(file);
    ASSERT_TRUE(warnings) << warnings.fault().message();
    EXPECT_TRUE(warnings->empty()) << warnings->front().message;
  }
}

TEST(Verify, AFileCutAfterAnyZeroByteIsFlagged) {
  for (const std::string& file : compiledFixtures()) {
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
      if (file[i] != '\0') continue;
      const std::string cut = file.substr(0, i + 1);
      const Result<std::vector<Warning>> warnings = verify(cut);
      // Cut inside the records, the file does not open; cut in the strings,
      // some name lies past the new end.
      if (!warnings) continue;
      ASSERT_FALSE(warnings->empty()) << "cut after byte " << i;
      EXPECT_EQ(warnings->front().kind, WarningKind::offsetPastEnd);
      // Read as the programs read, it still decompiles; read strictly, the
      // first such offset is the fault, at the warning's position.
      EXPECT_TRUE(decompile(cut, Reading::lenient));
      const Result<std::string> strict = decompile(cut);
      ASSERT_FALSE(strict) << "cut after byte " << i;
      EXPECT_EQ(strict.fault().kind(), FaultKind::damagedOffsetPastEnd);
      EXPECT_EQ(strict.fault().position(), warnings->front().position);
    }
  }
}

TEST(Verify, NamesEachWordThatLeadsNowhereByItsPosition) {
  // Root at 8 (one attribute), child at 32; pool at 48: "r", "k", "v".
  const auto file = [](std::uint32_t name, std::uint32_t sibling, std::uint32_t child,
                       std::uint32_t key, std::uint32_t value) {
    return BinaryBuilder()
        .header()
        .words({48, kNone, 32, 1, key, value})
        .words({name, sibling, child, 0})
        .texts({"r", "k", "v"})
        .bytes();
  };
  struct Case {
    const char* what;
    std::string bytes;
    WarningKind kind;
    std::uint64_t position;
  };
  const Case cases[] = {
      {"a name inside a string", file(51, kNone, kNone, 50, 52), WarningKind::offsetNamesNoString, 32},
      {"a key in the records", file(48, kNone, kNone, 20, 52), WarningKind::offsetNamesNoString, 24},
      {"a value past the end", file(48, kNone, kNone, 50, 54), WarningKind::offsetPastEnd, 28},
      {"a sibling past the records", file(48, 48, kNone, 50, 52), WarningKind::linkOutsideRecords, 36},
      {"a child inside a record", file(48, kNone, 36, 50, 52), WarningKind::linkOutsideRecords, 40},
      {"a child leading back", file(48, kNone, 8, 50, 52), WarningKind::linkOutsideRecords, 40},
  };
  for (const Case& c : cases) {
    const Result<std::vector<Warning>> warnings = verify(c.bytes);
    ASSERT_TRUE(warnings) << c.what;
    ASSERT_EQ(warnings->size(), 1u) << c.what;
    EXPECT_EQ(warnings->front().kind, c.kind) << c.what;
    EXPECT_EQ(warnings->front().position, c.position) << c.what;
    EXPECT_EQ(warnings->front().line, 0u);
  }
  // The same file with every word in place has none.
  const Result<std::vector<Warning>> sound = verify(file(48, kNone, kNone, 50, 52));
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->empty());
}

TEST(Verify, GivesTheFaultOpeningGives) {
  for (const std::string& bytes : {std::string(), std::string(5, 'x'), std::string("\xB1\x11\0\0\1\0\0\0\x0C\0\0\0", 12)}) {
    const Result<std::vector<Warning>> warnings = verify(bytes);
    ASSERT_FALSE(warnings);
    EXPECT_EQ(warnings.fault(), Document::open(bytes, Reading::lenient).fault());
  }
}

}  // namespace
}  // namespace vell
