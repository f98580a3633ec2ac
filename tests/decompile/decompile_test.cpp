// vell::decompile and the stages behind it: small examples byte for
// byte, every way a file is refused, where records are placed, which offsets
// name a string, and what happens when the output cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "binary_builder.hpp"
#include "decompile/binary_index.hpp"
#include "decompile/text_in_turns.hpp"
#include "decompile/text_writer.hpp"
#include "fault/fault_table.hpp"
#include "fault_texts.hpp"
#include "file_contents.hpp"
#include "plain_model.hpp"
#include "recording_sink.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;
using testing::rootWithChildren;

std::string decompiled(std::string_view binary) {
  Result<std::string> text = decompile(binary, Reading::lenient);
  if (!text) return "fault: " + text.fault().message();
  return *text;
}

TEST(Decompile, ExamplesByteForByte) {
  for (const testing::Example& example : testing::examples()) {
    EXPECT_EQ(decompiled(example.binary), example.text) << example.what;
  }
}

struct DamagedCase {
  const char* what;
  std::string binary;
  FaultKind kind;
};

TEST(Decompile, RefusesDamagedFilesWithTheirFault) {
  const DamagedCase cases[] = {
      {"empty file", "", FaultKind::binaryBlank},
      {"one byte", "x", FaultKind::damagedTooShort},
      {"eleven bytes", std::string(11, '\0'), FaultKind::damagedTooShort},
      {"pool start of 8: no record", BinaryBuilder().header().words({8}).text("r").bytes(),
       FaultKind::damagedPoolStart},
      {"pool start inside the header", BinaryBuilder().header().words({3}).text("r").bytes(),
       FaultKind::damagedPoolStart},
      {"pool start one past the end",
       BinaryBuilder().header().words({27, kNone, kNone, 0}).text("r").bytes(),
       FaultKind::damagedPoolStart},
      {"pool start at the file's end", BinaryBuilder().header().words({12}).bytes(),
       FaultKind::noEntries},
      {"no strings after a whole record",
       BinaryBuilder().header().words({24, kNone, kNone, 0}).bytes(), FaultKind::noEntries},
      {"last string not terminated",
       BinaryBuilder().header().words({24, kNone, kNone, 0}).raw("r").bytes(),
       FaultKind::damagedUnterminated},
      {"fixed record words run into the pool",
       BinaryBuilder().header().words({20, kNone, kNone}).text("r").bytes(),
       FaultKind::damagedRecordOverrun},
      {"attribute pairs run into the pool",
       BinaryBuilder().header().words({32, kNone, kNone, 2, 32, 32}).text("r").bytes(),
       FaultKind::damagedRecordOverrun},
      {"a count of 0x7FFFFFFF is refused, not reserved",
       BinaryBuilder().header().words({24, kNone, kNone, 0x7FFFFFFF}).text("r").bytes(),
       FaultKind::damagedRecordOverrun},
      {"a later record runs into the pool",
       BinaryBuilder()
           .header()
           .words({36, kNone, 24, 0})
           .words({36, kNone, kNone})
           .text("r")
           .bytes(),
       FaultKind::damagedRecordOverrun},
      {"root with a sibling",
       BinaryBuilder()
           .header()
           .words({40, 24, kNone, 0})
           .words({40, kNone, kNone, 0})
           .text("r")
           .bytes(),
       FaultKind::damagedRootSibling},
      {"a later record read into the root claims a sibling",
       BinaryBuilder()
           .header()
           .words({40, kNone, kNone, 0})
           .words({40, 40, kNone, 0})
           .text("r")
           .bytes(),
       FaultKind::damagedRootSibling},
      {"the root's sibling is refused before its pairs are checked",
       BinaryBuilder().header().words({24, 99, kNone, 5}).text("r").bytes(),
       FaultKind::damagedRootSibling},
      {"no entries is found before an unterminated pool",
       BinaryBuilder().header().words({16, 0x01010101}).bytes(), FaultKind::noEntries},
      {"the pool start is checked before the last byte",
       BinaryBuilder().header().words({4, kNone, kNone, 0}).raw("r").bytes(),
       FaultKind::damagedPoolStart},
  };
  for (const DamagedCase& c : cases) {
    const Result<std::string> text = decompile(c.binary, Reading::lenient);
    ASSERT_FALSE(text.ok()) << c.what;
    EXPECT_EQ(text.fault().kind(), c.kind) << c.what;
    EXPECT_EQ(text.fault().message(), testing::expectedMessage(c.kind)) << c.what;
    EXPECT_TRUE(text.fault().isDataFault()) << c.what;
    const Result<Document> document = Document::open(c.binary, Reading::lenient);
    ASSERT_FALSE(document.ok()) << c.what;
    EXPECT_EQ(document.fault(), text.fault()) << c.what;
  }
}

TEST(Decompile, IndexRefusesAFileLargerThanOffsetsReach) {
  // The size is all that is looked at before the refusal, so a view longer
  // than the bytes behind it is safe here.
  if constexpr (sizeof(std::size_t) <= 4) GTEST_SKIP() << "sizes stop below 4 GiB here";
  const std::string head = BinaryBuilder().header().words({24, kNone, kNone, 0}).bytes();
  const std::string_view tooLarge(head.data(), std::size_t(0x100000000ull));
  detail::BinaryIndex index;
  const std::optional<Fault> fault = detail::indexBinaryFile(tooLarge, index);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind(), FaultKind::damagedTooLarge);
  EXPECT_EQ(fault->message(), "Error: Input file is damaged (larger than 4 GiB)");
}

struct DefinedCase {
  const char* what;
  std::string binary;
  std::string text;
};

TEST(Decompile, PlacesRecordsAndFindsStringsAsDefined) {
  const DefinedCase cases[] = {
      {"after a grandchild the path is cut back to the root",
       BinaryBuilder()
           .header()
           .words({80, kNone, 24, 0})
           .words({82, 64, 48, 1, 85, 87})
           .words({89, kNone, kNone, 0})
           .words({91, kNone, kNone, 0})
           .texts({"r", "c1", "k", "v", "g", "c2"})
           .bytes(),
       "XMLB r {\r\n   c1 {\r\n   k = v ;\r\n      g {\r\n      }\r\n\r\n   }\r\n\r\n"
       "   c2 {\r\n   }\r\n\r\n}\r\n"},
      {"the lowest depth wins a tie",
       BinaryBuilder()
           .header()
           .words({72, kNone, 24, 0})
           .words({74, 56, 40, 0})
           .words({76, 56, kNone, 0})
           .words({78, kNone, kNone, 0})
           .texts({"r", "a", "g", "b"})
           .bytes(),
       "XMLB r {\r\n   a {\r\n      g {\r\n      }\r\n\r\n   }\r\n\r\n   b {\r\n   }\r\n\r\n}\r\n"},
      {"a record that matches nothing is read into the current group",
       BinaryBuilder()
           .header()
           .words({72, kNone, 24, 0})
           .words({74, kNone, kNone, 1, 76, 76})
           .words({78, kNone, kNone, 1, 72, 76})
           .texts({"r", "a", "k", "b"})
           .bytes(),
       "XMLB r {\r\n   b {\r\n   k = k ;\r\n   r = k ;\r\n   }\r\n\r\n}\r\n"},
      {"the root absorbs records: the last name, all pairs",
       BinaryBuilder()
           .header()
           .words({72, kNone, kNone, 1, 74, 74})
           .words({74, kNone, kNone, 0})
           .words({76, kNone, kNone, 1, 76, 74})
           .texts({"a", "b", "c"})
           .bytes(),
       "XMLB c {\r\nb = b ;\r\nc = b ;\r\n}\r\n"},
      {"an attribute count with the top bit set reads no pairs",
       BinaryBuilder()
           .header()
           .words({40, kNone, kNone, 0x80000000u})
           .words({42, kNone, kNone, 0xFFFFFFFFu})
           .texts({"r", "s"})
           .bytes(),
       "XMLB s {\r\n}\r\n"},
      {"offsets inside a string, in the records or past the end give empty texts",
       BinaryBuilder()
           .header()
           .words({48, kNone, kNone, 3, 49, 8, 54, 0xFFFFFFFEu, 53, 47})
           .texts({"root", ""})
           .bytes(),
       "XMLB root {\r\n =  ;\r\n =  ;\r\n =  ;\r\n}\r\n"},
      {"extra zero bytes are empty strings at their own offsets",
       BinaryBuilder()
           .header()
           .words({40, kNone, kNone, 2, 42, 43, 45, 40})
           .text("r")
           .raw(std::string(3, '\0'))
           .text("x")
           .bytes(),
       "XMLB r {\r\n =  ;\r\nx = r ;\r\n}\r\n"},
      {"a string with a zero byte inside is cut at it, and the rest is a string",
       BinaryBuilder()
           .header()
           .words({32, kNone, kNone, 1, 34, 37})
           .texts({"r", "ab", "cd"})
           .bytes(),
       "XMLB r {\r\nab = cd ;\r\n}\r\n"},
      {"any header is accepted",
       BinaryBuilder().words({0, 0}).words({24, kNone, kNone, 0}).text("r").bytes(),
       "XMLB r {\r\n}\r\n"},
      {"empty texts and line feeds inside texts",
       BinaryBuilder()
           .header()
           .words({64, kNone, 40, 2, 64, 65, 64, 64})
           .words({68, kNone, kNone, 1, 65, 64})
           .texts({"", "k\n", "two\nlines"})
           .bytes(),
       "XMLB  {\r\n = k\r\n ;\r\n =  ;\r\n   two\r\nlines {\r\n   k\r\n =  ;\r\n   }\r\n\r\n}\r\n"},
      {"links that lead nowhere or backwards are ignored",
       BinaryBuilder()
           .header()
           .words({56, kNone, 8, 0})
           .words({58, kNone, 999, 0})
           .words({58, kNone, kNone, 0})
           .texts({"r", "a"})
           .bytes(),
       "XMLB a {\r\n}\r\n"},
  };
  for (const DefinedCase& c : cases) {
    EXPECT_EQ(decompiled(c.binary), c.text) << c.what;
    const auto plain = testing::plainDecompile(c.binary);
    ASSERT_TRUE(std::holds_alternative<std::string>(plain)) << c.what;
    EXPECT_EQ(std::get<std::string>(plain), c.text) << c.what << " (plain reading)";
    const Result<Document> document = Document::open(c.binary, Reading::lenient);
    ASSERT_TRUE(document.ok()) << c.what;
    EXPECT_EQ(testing::documentText(*document), c.text) << c.what << " (document walk)";
  }
}

TEST(BinaryIndex, StringAtNamesOnlyStringStarts) {
  // Pool at 32: "ab" at 32, "" at 35, "" at 36, "xyz" at 37; the file ends at 41.
  const std::string binary = BinaryBuilder()
                                 .header()
                                 .words({32, kNone, kNone, 1, 37, 35})
                                 .texts({"ab", "", "", "xyz"})
                                 .bytes();
  detail::BinaryIndex index;
  ASSERT_FALSE(detail::indexBinaryFile(binary, index).has_value());
  const struct {
    std::uint32_t offset;
    std::string_view text;
  } cases[] = {
      {32, "ab"}, {33, ""}, {34, ""}, {35, ""}, {36, ""}, {37, "xyz"}, {38, ""},
      {40, ""},   {41, ""}, {31, ""}, {28, ""}, {8, ""},  {0, ""},     {0xFFFFFFFFu, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(index.stringAt(c.offset), c.text) << "offset " << c.offset;
  // Views into the file itself, not copies.
  EXPECT_EQ(index.stringAt(37).data(), binary.data() + 37);
  EXPECT_EQ(index.stringAt(36).data(), binary.data() + 36);
}

// A chain of `levels` groups, each the first child of the one before, and
// after it one more record that every group whose depth is in `announcing`
// names as its next sibling. The depth at which that record is placed, or
// -1 when it is read into the deepest group.
int depthOfLastRecord(std::uint32_t levels, std::vector<std::uint32_t> announcing) {
  const std::uint32_t last = 8 + 16 * levels;
  const std::uint32_t poolStart = last + 16;
  BinaryBuilder builder;
  builder.header();
  for (std::uint32_t depth = 0; depth < levels; ++depth) {
    const bool announces =
        std::find(announcing.begin(), announcing.end(), depth) != announcing.end();
    const std::uint32_t child = depth + 1 < levels ? 8 + 16 * (depth + 1) : kNone;
    builder.words({poolStart, announces ? last : kNone, child, 0});
  }
  builder.words({poolStart, kNone, kNone, 0}).text("g");
  const Result<Document> document = Document::open(builder.bytes(), Reading::lenient);
  if (!document) return -2;
  int depth = 0;
  for (Group group = document->root();; ++depth) {
    ChildRange children = group.children();
    if (children.empty()) return -1;
    auto first = children.begin();
    if (std::next(first) != children.end()) return depth + 1;
    group = *first;
  }
}

TEST(BinaryIndex, LowestAnnouncingDepthWinsAtEveryDepth) {
  // Shallow and deep levels are looked up in different ways; the lowest
  // depth that announced the position takes the record wherever the others
  // lie.
  const struct {
    std::vector<std::uint32_t> announcing;
    int placedAt;
  } cases[] = {
      {{3, 20}, 3},   {{20, 3}, 3}, {{15, 16}, 15}, {{16, 15}, 15}, {{16}, 16},
      {{17, 19}, 17}, {{30}, 30},   {{1, 2}, 1},    {{31}, 31},     {{}, -1},
  };
  for (const auto& c : cases) {
    std::string announcing;
    for (std::uint32_t depth : c.announcing) announcing += std::to_string(depth) + " ";
    EXPECT_EQ(depthOfLastRecord(32, c.announcing), c.placedAt) << "announced at " << announcing;
  }
}

TEST(BinaryIndex, ADeepLinkOverwrittenAfterACutNoLongerMatches) {
  // Chain A runs from the root to depth 21; its group at depth 20 announces
  // a sibling at P, its group at depth 3 one at Q, right behind the chain.
  // At Q chain B starts at depth 3 and runs to depth 21 again without
  // announcing P. The record at P matches no current link and is read into
  // the deepest group.
  constexpr std::uint32_t kChainA = 22, kChainB = 19;
  const std::uint32_t q = 8 + 16 * kChainA;
  const std::uint32_t p = q + 16 * kChainB;
  const std::uint32_t poolStart = p + 16;
  BinaryBuilder builder;
  builder.header();
  for (std::uint32_t i = 0; i < kChainA; ++i) {
    const std::uint32_t sibling = i == 3 ? q : i == 20 ? p : kNone;
    builder.words({poolStart, sibling, i + 1 < kChainA ? 8 + 16 * (i + 1) : kNone, 0});
  }
  for (std::uint32_t j = 0; j < kChainB; ++j) {
    builder.words({poolStart, kNone, j + 1 < kChainB ? q + 16 * (j + 1) : kNone, 0});
  }
  builder.words({poolStart, kNone, kNone, 0}).text("g");
  const std::string binary = builder.bytes();
  EXPECT_EQ(decompiled(binary), std::get<std::string>(testing::plainDecompile(binary)));
  const Result<Document> document = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document->groupCount(), std::size_t{kChainA + kChainB});
}

TEST(Decompile, OutputFailureIsAFaultAndStopsTheWriting) {
  // Enough groups that the text fills the buffer many times over.
  const std::string binary = rootWithChildren(40000, 0).text(std::string(200, 'n')).bytes();
  const std::string text = decompiled(binary);
  ASSERT_GT(text.size(), 8u * (std::size_t{1} << 20));

  for (bool aside : {false, true}) {
    for (int accepted : {0, 1, 3}) {
      testing::RecordingSink sink({.accepted = accepted, .aside = aside});
      const std::optional<Fault> fault = vell::decompile(binary, sink, vell::Reading::lenient);
      ASSERT_TRUE(fault.has_value());
      EXPECT_EQ(fault->kind(), FaultKind::outputNotWritten);
      EXPECT_FALSE(fault->isDataFault());
      EXPECT_EQ(sink.calls(), accepted + 1) << "writing went on after the failure";
      EXPECT_EQ(sink.text, text.substr(0, sink.text.size()));
    }
  }
}

TEST(Decompile, ADamagedFileSendsNothing) {
  // The damage lies behind many good records: nothing reaches the sink. The
  // last record claims a pair that runs into the pool.
  testing::RecordingSink sink;
  const std::optional<Fault> fault =
      vell::decompile(testing::overrunBehindManyRecords(), sink, vell::Reading::lenient);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind(), FaultKind::damagedRecordOverrun);
  EXPECT_EQ(sink.calls(), 0);
}

TEST(Decompile, ASinkThatDropsItsBytesOnAFaultIsWrittenWhileTheFileIsWalked) {
  // The same damage behind megabytes of text: the sink gets the text of the
  // good records before the fault, and the fault is the same. When a write
  // fails as well, the file's fault still comes first.
  for (int accepted : {1000, 1}) {
    testing::RecordingSink sink(
        {.accepted = accepted, .dropsOnFault = true, .aside = accepted == 1000});
    const std::optional<Fault> fault =
        vell::decompile(testing::overrunBehindManyRecords(), sink, vell::Reading::lenient);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->kind(), FaultKind::damagedRecordOverrun);
    EXPECT_GT(sink.calls(), 1) << accepted;
  }
}

}  // namespace
}  // namespace vell

namespace vell {
namespace {

// The size a string sink sets aside before the text is written is the
// text's exact size: every file of the corpus that decompiles, and texts
// with line feeds inside them, which are written as two bytes each.
TEST(Decompile, TheTextSizeIsKnownBeforeWriting) {
  std::vector<std::string> files = {testing::cfgExampleBinary(),
                                    rootWithChildren(3, 0).text("a\nb\n").bytes()};
  for (const auto& entry : std::filesystem::directory_iterator(VELL_BINARY_CORPUS)) {
    files.push_back(testing::readFile(entry.path()));
  }
  int sized = 0;
  for (const std::string& file : files) {
    const Result<std::string> text = decompile(file, Reading::lenient);
    if (!text) continue;
    detail::BinaryIndex index;
    ASSERT_FALSE(detail::indexBinaryFile(file, index));
    std::uint64_t size = 0;
    ASSERT_FALSE(detail::measureTextSource(index, size));
    EXPECT_EQ(size, text->size());
    ++sized;
  }
  EXPECT_GE(sized, 10);
}

}  // namespace
}  // namespace vell

namespace vell {
namespace {

// Every file of the corpus, the examples, a deep compiled tree and a file
// damaged behind many good records.
std::vector<std::string> filesToWriteInTurns() {
  std::vector<std::string> files;
  for (const testing::Example& example : testing::examples()) files.push_back(example.binary);
  for (const auto& entry : std::filesystem::directory_iterator(VELL_BINARY_CORPUS)) {
    files.push_back(testing::readFile(entry.path()));
  }
  // A root whose children each hold an attribute and a child of their own.
  constexpr std::uint32_t kChildren = 300;
  const std::uint32_t poolStart = 8 + 16 + 40 * kChildren;
  BinaryBuilder nested;
  nested.header().words({poolStart, kNone, 24, 0});
  for (std::uint32_t i = 0; i < kChildren; ++i) {
    const std::uint32_t at = 24 + 40 * i;
    const std::uint32_t next = i + 1 < kChildren ? at + 40 : kNone;
    nested.words({poolStart, next, at + 24, 1, poolStart, poolStart});
    nested.words({poolStart, kNone, kNone, 0});
  }
  files.push_back(nested.text("g").bytes());
  files.push_back(testing::overrunBehindManyRecords());
  return files;
}

// What one thread writes of a file: its fault, or else its text. Of a
// damaged file the sink may have taken some text before the fault, which
// its owner drops.
std::string written(const testing::RecordingSink& sink, const std::optional<Fault>& fault) {
  return fault ? "fault: " + fault->message() : sink.text;
}
std::string writtenByOneThread(const detail::BinaryFile& file) {
  testing::RecordingSink sink;
  const std::optional<Fault> fault = detail::writeTextSourceTo(file, sink);
  return written(sink, fault);
}

// Chunks of one record, of a few and of many: the two threads take turns
// at every place in the text, and the sink gets what one thread sends it.
TEST(TextInTurns, TwoThreadsWriteWhatOneWrites) {
  for (const std::string& bytes : filesToWriteInTurns()) {
    detail::BinaryFile file;
    if (detail::checkBinaryFile(bytes, file)) continue;
    const std::string expected = writtenByOneThread(file);
    for (const std::uint32_t chunkBytes : {16u, 100u, 4096u}) {
      // A file of many records in chunks of one record each would only take long.
      if (bytes.size() / chunkBytes > 20000) continue;
      testing::RecordingSink sink;
      const std::optional<Fault> fault = detail::writeTextSourceInTurns(file, sink, chunkBytes);
      EXPECT_EQ(written(sink, fault), expected)
          << bytes.size() << " bytes in chunks of " << chunkBytes;
    }
  }
}

// After a failed write nothing more reaches the sink, from either thread;
// a sink that throws has its exception given to the caller.
TEST(TextInTurns, AFailedWriteEndsBothThreads) {
  const std::string binary = rootWithChildren(40000, 0).text(std::string(200, 'n')).bytes();
  detail::BinaryFile file;
  ASSERT_FALSE(detail::checkBinaryFile(binary, file));
  const std::string text = decompiled(binary);
  for (int accepted : {0, 1, 5}) {
    testing::RecordingSink sink({.accepted = accepted, .error = 28});
    const std::optional<Fault> fault = detail::writeTextSourceInTurns(file, sink, 4096);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, writeFaultOf(28));
    EXPECT_EQ(sink.calls(), accepted + 1) << "writing went on after the failure";
    EXPECT_EQ(sink.text, text.substr(0, sink.text.size()));

    testing::RecordingSink throwing({.accepted = accepted, .throws = true});
    EXPECT_THROW(detail::writeTextSourceInTurns(file, throwing, 4096), std::runtime_error);
    EXPECT_EQ(throwing.calls(), accepted + 1);
  }
}

// A large file written to a sink that takes writes from any thread is
// written in turns, from both threads, with the text of one.
TEST(TextInTurns, DecompilingALargeFileToAFileLikeSink) {
  const std::string binary = rootWithChildren(80000, 0).text(std::string(30, 'n')).bytes();
  detail::BinaryFile file;
  ASSERT_FALSE(detail::checkBinaryFile(binary, file));
  testing::RecordingSink sink({.dropsOnFault = true, .aside = true});
  if (!detail::writingInTurnsPays(file, sink)) GTEST_SKIP() << "one processor, or no threads";
  EXPECT_FALSE(decompile(binary, sink, Reading::lenient));
  EXPECT_EQ(sink.text, decompiled(binary));
  std::set<std::thread::id> writers(sink.writers.begin(), sink.writers.end());
  EXPECT_EQ(writers.size(), 2u) << "both threads write their chunks";
}

}  // namespace
}  // namespace vell
