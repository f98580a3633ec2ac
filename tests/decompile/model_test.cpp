// Generated files, well-formed and damaged, decompiled the real way and the
// plain way: texts, faults, document walks and writes through small buffers
// must all agree.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "binary_builder.hpp"
#include "decompile/binary_index.hpp"
#include "decompile/text_writer.hpp"
#include "output/output_buffer.hpp"
#include "plain_model.hpp"
#include "recording_sink.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

using testing::kNone;

// Builds random group trees, lays them out as binary files, damages some of them, and holds
// several ways of reading the same bytes against each other. The generator first lists groups in
// pre-order with their depths, then derives record positions, string offsets and links from that
// list. Damage overwrites words in the finished bytes, so it relies on the layout the generator
// produced. A single comparison function serves both intact and damaged files, and the random
// engine is passed by reference so that one seed drives a whole run. A last test covers a string
// too long for the default output buffer.
struct GenGroup {
  std::size_t depth;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A binary file as a compiler writes it for a random tree up to ~40 levels
// deep, with texts that hold line feeds, are empty or are long.
std::string randomBinary(std::mt19937& random) {
  static const std::vector<std::string> vocabulary = {"",
                                                      "a",
                                                      "bc",
                                                      "def",
                                                      "name",
                                                      "a\nb",
                                                      "\n",
                                                      "\n\n",
                                                      "seven77",
                                                      "eight888",
                                                      "nine99999",
                                                      std::string(31, 'x'),
                                                      std::string(70, 'y'),
                                                      "line\nfeed at five",
                                                      "trailing\n"};
  const auto word = [&] { return vocabulary[random() % vocabulary.size()]; };

  std::vector<GenGroup> groups;  // in pre-order
  const std::size_t count = 1 + random() % 60;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) {
      // Mostly one level deeper; sometimes back up.
      const auto roll = random() % 10;
      // Depth grows by at most one per group, which is what lets a list of depths stand for a
      // tree: a deeper entry is a child of the one just before it.
      if (roll < 6) {
        depth += 1;
      } else if (roll < 9) {
        // a sibling at the same depth (the root has none)
        depth = std::max<std::size_t>(depth, 1);
      } else {
        // Picks a depth from 1 to the current one, so from 5 it may land on 1 to 5. It is never 0,
        // because the file has a single root.
        depth = 1 + random() % std::max<std::size_t>(depth, 1);
      }
    }
    GenGroup group{depth, word(), {}};
    const std::size_t attributes = random() % 4;
    for (std::size_t a = 0; a < attributes; ++a) group.attributes.emplace_back(word(), word());
    groups.push_back(std::move(group));
  }

  // The pool in order of first use, the root's name first.
  std::vector<std::string> pool;
  std::map<std::string, std::uint32_t> poolOffset;
  std::uint32_t poolBytes = 0;
  const auto intern = [&](const std::string& text) {
    // emplace() changes nothing when the text is already there, so a repeated text keeps its first
    // offset. Interning "a", "bc", "a" gives offsets 0 and 2 and a pool of 5 bytes, each zero
    // included.
    if (poolOffset.emplace(text, poolBytes).second) {
      pool.push_back(text);
      poolBytes += std::uint32_t(text.size() + 1);
    }
  };
  std::vector<std::uint32_t> position(groups.size());
  std::uint32_t recordBytes = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    intern(groups[i].name);
    for (const auto& [key, value] : groups[i].attributes) {
      intern(key);
      intern(value);
    }
    // Sizes vary with the attribute count, so positions are added up in a pass of their own before
    // any link is written. A root with two pairs takes 32 bytes, which puts the next record at 40.
    position[i] = 8 + recordBytes;
    recordBytes += std::uint32_t(16 + 8 * groups[i].attributes.size());
  }
  const std::uint32_t poolStart = 8 + recordBytes;
  // Usable only after the loop above: the pool start depends on the size of all records, and
  // operator[] would quietly add offset 0 for a text that was not interned.
  const auto at = [&](const std::string& text) { return poolStart + poolOffset[text]; };

  testing::BinaryBuilder builder;
  builder.header();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::uint32_t sibling = kNone;
    // The scan passes over deeper groups and stops at the first shallower one, where the parent's
    // subtree ends. With depths 0, 1, 2, 2, 1 the second group links to the last, while the fourth
    // gets no sibling.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].depth >= groups[i].depth; ++j) {
      if (groups[j].depth == groups[i].depth) {
        sibling = position[j];
        break;
      }
    }
    const bool hasChild = i + 1 < groups.size() && groups[i + 1].depth > groups[i].depth;
    builder.words({at(groups[i].name), sibling, hasChild ? position[i + 1] : kNone,
                   std::uint32_t(groups[i].attributes.size())});
    for (const auto& [key, value] : groups[i].attributes) builder.words({at(key), at(value)});
  }
  for (const std::string& text : pool) builder.text(text);
  return builder.bytes();
}

void putWord(std::string& bytes, std::size_t at, std::uint32_t word) {
  // Lowest byte first. The caller must leave four bytes from `at` inside the string.
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((word >> (8 * i)) & 0xFF);
}

// Rewrites a few words of the record area (and now and then the file's ends)
// with values that make placement, texts and checks interesting.
void damage(std::string& bytes, std::mt19937& random) {
  // The root's name is interned first, so its name word at 8 is also the pool start. This holds
  // only for bytes that have not been damaged yet.
  const std::uint32_t poolStart = testing::plainWord(bytes, 8);
  const std::size_t words = (poolStart - 8) / 4;
  const std::size_t changes = 1 + random() % 4;
  for (std::size_t i = 0; i < changes; ++i) {
    const std::size_t at = 8 + 4 * (random() % words);
    std::uint32_t word = 0;
    switch (random() % 8) {
      case 0: word = kNone; break;
      // Multiples of 8 from the first record up to 8 bytes past the pool start, so a link may hit
      // a record, the middle of one, or the pool.
      case 1: word = 8 + 8 * std::uint32_t(random() % ((poolStart - 8) / 8 + 2)); break;
      case 2: word = std::uint32_t(random() % 3); break;
      case 3: word = 0x80000000u | std::uint32_t(random() % 3); break;
      // Ranges from the pool start to one past the file's size, so some offsets fall just outside.
      case 4: word = poolStart + std::uint32_t(random() % (bytes.size() - poolStart + 2)); break;
      case 5: word = std::uint32_t(random()); break;
      case 6: word = 0x7FFFFFFFu; break;
      default: word = 8 + 16 * std::uint32_t(random() % ((poolStart - 8) / 16 + 1)); break;
    }
    if (at == 8 && random() % 4 != 0) continue;  // keep the pool start mostly
    putWord(bytes, at, word);
  }
  switch (random() % 16) {
    case 0: bytes.back() = 'z'; break;
    // Drops between none and all but one of the bytes, so the file is never left empty.
    case 1: bytes.resize(bytes.size() - random() % bytes.size()); break;
    case 2: bytes += std::string(1 + random() % 3, '\0'); break;
    default: break;
  }
}

void expectAgreement(const std::string& bytes, const std::string& what) {
  const auto plain = testing::plainDecompile(bytes);
  const Result<std::string> text = decompile(bytes, Reading::lenient);
  const Result<Document> document = Document::open(bytes, Reading::lenient);
  // Written as it is walked: the same fault, found as late in the file.
  testing::RecordingSink walkedOnce({.dropsOnFault = true});
  const std::optional<Fault> walkedOnceFault =
      vell::decompile(bytes, walkedOnce, vell::Reading::lenient);
  if (std::holds_alternative<FaultKind>(plain)) {
    ASSERT_FALSE(text.ok()) << what;
    // The plain reading gives only a kind, so that is all it can confirm; the library's own routes
    // are compared on the whole fault.
    EXPECT_EQ(text.fault().kind(), std::get<FaultKind>(plain)) << what;
    ASSERT_FALSE(document.ok()) << what;
    EXPECT_EQ(document.fault(), text.fault()) << what;
    ASSERT_TRUE(walkedOnceFault.has_value()) << what << " (written while walked)";
    EXPECT_EQ(*walkedOnceFault, text.fault()) << what << " (written while walked)";
    return;
  }
  const std::string& expected = std::get<std::string>(plain);
  ASSERT_TRUE(text.ok()) << what << ": " << text.fault().message();
  EXPECT_TRUE(*text == expected) << what;
  ASSERT_TRUE(document.ok()) << what;
  EXPECT_TRUE(testing::documentText(*document) == expected) << what << " (document walk)";
  EXPECT_FALSE(walkedOnceFault.has_value()) << what << " (written while walked)";
  EXPECT_TRUE(walkedOnce.text == expected) << what << " (written while walked)";

  // Buffers smaller than many lines: those lines go piece by piece.
  detail::BinaryIndex index;
  ASSERT_FALSE(detail::indexBinaryFile(bytes, index).has_value());
  // Some words in the vocabulary exceed the smaller sizes: 31 letters do not fit in 8, nor 70 in
  // 61.
  for (std::size_t capacity : {std::size_t{8}, std::size_t{61}, std::size_t{300}}) {
    testing::RecordingSink sink;
    detail::OutputBuffer out(sink, capacity);
    EXPECT_FALSE(detail::writeTextSource(index, out).has_value());
    EXPECT_TRUE(out.finish());
    EXPECT_TRUE(sink.text == expected) << what << " (buffer of " << capacity << ")";
  }
}

TEST(Model, GeneratedFilesAgreeWithThePlainReading) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 1500; ++i) {
    const std::string bytes = randomBinary(random);
    expectAgreement(bytes, "file " + std::to_string(i));
    // An ASSERT in expectAgreement() leaves only that function, so the loop has to check for
    // itself to stop at the first bad file.
    if (HasFatalFailure()) return;
  }
}

TEST(Model, DamagedFilesAgreeWithThePlainReading) {
  std::mt19937 random(7);
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string bytes = randomBinary(random);
    damage(bytes, random);
    if (std::holds_alternative<FaultKind>(testing::plainDecompile(bytes))) ++refused;
    expectAgreement(bytes, "damaged file " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
  // Both outcomes are well represented.
  EXPECT_GT(refused, 400);
  // With 4000 files, the two bounds keep both refused and accepted files above a tenth of the run.
  EXPECT_LT(refused, 3600);
}

TEST(Model, ATextLongerThanTheBufferIsWrittenWhole) {
  // A name and a value longer than the full-size buffer, with line feeds.
  const std::string longText = std::string(detail::OutputBuffer::kDefaultCapacity, 'h') + "\n" +
                               std::string(999, 't') + "\n";
  // One record of 16 bytes and one pair of 8. The pool opens with "r" and its zero, so the long
  // text starts 2 bytes in; it serves as the key, and "r" as both name and value.
  const std::uint32_t poolStart = 8 + 24;
  const std::string binary = testing::BinaryBuilder()
                                 .header()
                                 .words({poolStart, kNone, kNone, 1, poolStart + 2, poolStart})
                                 .text("r")
                                 .text(longText)
                                 .bytes();
  const std::string value = "r";
  std::string key;
  // Each line feed in the key comes out as "\r\n", so the expected key is two characters longer
  // than the stored one.
  for (char c : longText) key += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Result<std::string> text = decompile(binary, Reading::lenient);
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(*text == "XMLB r {\r\n" + key + " = r ;\r\n}\r\n");
}

}  // namespace
}  // namespace vell
