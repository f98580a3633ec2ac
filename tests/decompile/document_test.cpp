// vell::Document: the public way to read a binary file in place.

#include "vell/document.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "binary_builder.hpp"
#include "fault/fault_table.hpp"
#include "file_contents.hpp"
#include "plain_model.hpp"
#include "recording_sink.hpp"
#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;

std::vector<std::string> names(ChildRange children) {
  std::vector<std::string> out;
  for (const Group child : children) out.emplace_back(child.name());
  return out;
}

std::string pairs(AttributeRange attributes) {
  std::string out;
  for (const Attribute attribute : attributes) {
    out += std::string(attribute.key) + "=" + std::string(attribute.value) + ";";
  }
  return out;
}

TEST(Document, AnswersTheLayoutExample) {
  const std::string binary = testing::cfgExampleBinary();
  Result<Document> opened = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(opened.ok());
  const Document document = std::move(opened.value());
  // One cfg, its two items and the two subs under the first item: 1 + 2 + 2 = 5, so the root is
  // counted too.
  EXPECT_EQ(document.groupCount(), 5u);

  const Group root = document.root();
  EXPECT_EQ(root.name(), "cfg");
  EXPECT_EQ(pairs(root.attributes()), "mode=fast;");
  EXPECT_EQ(root.attributes().size(), 1u);
  EXPECT_EQ(root.attribute("mode"), "fast");
  // Lookup goes by key alone: fast is the value of mode, so asking for it finds nothing.
  EXPECT_EQ(root.attribute("fast"), std::nullopt);
  EXPECT_EQ(names(root.children()), (std::vector<std::string>{"item", "item"}));

  // child() finds the first of two equal names.
  const std::optional<Group> item = root.child("item");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->attribute("id"), "1");
  EXPECT_EQ(names(item->children()), (std::vector<std::string>{"sub", "sub"}));
  // Only direct children are searched; the subs lie one level further down.
  EXPECT_EQ(root.child("sub"), std::nullopt);

  const Group second = *std::next(root.children().begin());
  EXPECT_EQ(second.attribute("mode"), "slow");
  EXPECT_TRUE(second.children().empty());
  // Both groups are called item, so equality has to mean the same group in the file, not the same
  // name.
  EXPECT_FALSE(*item == second);
  EXPECT_TRUE(*item == *root.children().begin());

  const Group firstSub = *item->children().begin();
  EXPECT_TRUE(firstSub.attributes().empty());
  EXPECT_EQ(firstSub.attributes().begin(), firstSub.attributes().end());
  // The id=2 pair belongs to the second sub. child() returns the first, which has no pairs, and
  // the lookup must not run on into its sibling.
  EXPECT_EQ(item->child("sub")->attribute("id"), std::nullopt);
  EXPECT_EQ(pairs((*std::next(item->children().begin())).attributes()), "id=2;");

  // Strings are views into the caller's bytes.
  EXPECT_EQ(root.name().data(), binary.data() + 0x78);
}

TEST(Document, AttributesRunAcrossEveryRecordReadIntoAGroup) {
  // The root takes five records (pairs in the first, fourth and fifth, a
  // count with the top bit set in the third), then a child after them all.
  const std::string binary = testing::rootOverFiveRecords();
  ASSERT_EQ(binary.size(), 154u);
  Result<Document> document = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(document.ok());
  const Group root = document->root();
  EXPECT_EQ(root.name(), "c");
  EXPECT_EQ(pairs(root.attributes()), "a=b;b=a;a=a;b=b;");
  EXPECT_EQ(root.attributes().size(), 4u);
  // The key b occurs twice, as b=a and later b=b; the first pair wins.
  EXPECT_EQ(root.attribute("b"), "a");
  // size() and stepping through the range must agree even where records without pairs lie between
  // those that have them.
  EXPECT_EQ(std::distance(root.attributes().begin(), root.attributes().end()), 4);
  EXPECT_EQ(names(root.children()), std::vector<std::string>{"d"});
  EXPECT_EQ(pairs(root.children().begin().operator*().attributes()), "a=c;");
  EXPECT_EQ(testing::documentText(*document), *decompile(binary, Reading::lenient));
}

TEST(Document, MovesKeepGroupsValid) {
  const std::string binary = testing::cfgExampleBinary();
  Result<Document> opened = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(opened.ok());
  // Taken before any move, so the checks below show that a group does not depend on where its
  // Document object lives.
  const Group item = *opened->root().children().begin();
  Document moved = std::move(opened.value());
  EXPECT_EQ(item.attribute("id"), "1");
  Result<Document> other = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(other.ok());
  Document assigned = std::move(other.value());
  assigned = std::move(moved);
  EXPECT_EQ(item.name(), "item");
  EXPECT_EQ(assigned.root().child("item"), item);
}

TEST(Document, WalksEqualDecompilingForEverySeedFile) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELL_BINARY_CORPUS)) {
    const std::string bytes = testing::readFile(entry.path());
    const Result<std::string> text = decompile(bytes, Reading::lenient);
    const Result<Document> document = Document::open(bytes, Reading::lenient);
    const std::string name = entry.path().filename().string();
    // Both readers must accept or refuse the same files; only then may the branches below look at
    // a text or a fault from each.
    ASSERT_EQ(document.ok(), text.ok()) << name;
    ++files;
    const auto plain = testing::plainDecompile(bytes);
    if (!text) {
      EXPECT_EQ(document.fault(), text.fault()) << name;
      ASSERT_TRUE(std::holds_alternative<FaultKind>(plain)) << name;
      EXPECT_EQ(std::get<FaultKind>(plain), text.fault().kind()) << name;
      continue;
    }
    EXPECT_EQ(testing::documentText(*document), *text) << name;
    ASSERT_TRUE(std::holds_alternative<std::string>(plain)) << name;
    EXPECT_EQ(std::get<std::string>(plain), *text) << name;
  }
  // Without a lower bound, an empty directory would pass with nothing compared.
  EXPECT_GE(files, 20u);
}

// A binary file of `levels` groups, each the only child of the one before,
// all named g, without attributes, as the compiler writes it.
std::string chainBinary(std::uint32_t levels) {
  BinaryBuilder builder;
  builder.header();
  // Records without attributes take 16 bytes after the 8-byte header. Two levels put records at 8
  // and 24 and the pool at 40; with the shared "g" and its zero the file is 42 bytes.
  const std::uint32_t poolStart = 8 + 16 * levels;
  for (std::uint32_t i = 0; i < levels; ++i) {
    builder.words({poolStart, kNone, i + 1 < levels ? 8 + 16 * (i + 1) : kNone, 0});
  }
  return builder.text("g").bytes();
}

// The opening lines of such a chain from the top, as written.
std::string chainOpeningLines(std::size_t levels) {
  std::string text = "XMLB ";
  for (std::size_t depth = 0; depth < levels; ++depth) {
    text.append(3 * depth, ' ');
    text += "g {\r\n";
  }
  return text;
}

TEST(DeepDocument, AMillionLevelsOpenWalkAndDecompileWithoutRecursion) {
  constexpr std::uint32_t kLevels = 1'000'000;
  const std::string binary = chainBinary(kLevels);
  ASSERT_EQ(binary.size(), 16'000'010u);

  Result<Document> document = Document::open(binary, Reading::lenient);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document->groupCount(), kLevels);
  std::uint32_t depth = 0;
  for (Group group = document->root();; ++depth) {
    ASSERT_EQ(group.name(), "g") << "depth " << depth;
    std::optional<Group> next = group.child("g");
    if (!next) break;
    group = *next;
  }
  // The loop breaks before the increment at the last group, so depth counts the steps down, one
  // fewer than the groups.
  EXPECT_EQ(depth, kLevels - 1);

  // The whole text would be terabytes of indentation: a sink that takes a
  // few blocks and then fails ends the writing after the first failed block.
  testing::RecordingSink sink({.accepted = 3});
  const std::optional<Fault> fault = vell::decompile(binary, sink, vell::Reading::lenient);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind(), FaultKind::outputNotWritten);
  EXPECT_EQ(sink.calls(), 4);
  // 3000 levels give about 13.5 million characters; the size check below makes sure this prefix is
  // longer than what the sink took.
  const std::string expected = chainOpeningLines(3000);
  ASSERT_LT(sink.text.size(), expected.size());
  EXPECT_TRUE(sink.text == expected.substr(0, sink.text.size()));
}

TEST(DeepDocument, DeepChainsDecompileWhole) {
  // Indentation past the short-indent path, and lines of growing length
  // crossing block ends, compared whole.
  for (std::uint32_t levels : {1u, 2u, 23u, 1500u}) {
    const std::string binary = chainBinary(levels);
    std::string expected = chainOpeningLines(levels);
    // Closing lines run from the deepest group back to the root. Two levels end in an indented "}"
    // with a blank line after it, then the root's "}" without one.
    for (std::size_t depth = levels; depth-- > 0;) {
      expected.append(3 * depth, ' ');
      expected += depth != 0 ? "}\r\n\r\n" : "}\r\n";
    }
    const Result<std::string> text = decompile(binary, Reading::lenient);
    ASSERT_TRUE(text.ok());
    EXPECT_TRUE(*text == expected) << levels << " levels";
    const Result<Document> document = Document::open(binary, Reading::lenient);
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(testing::documentText(*document) == expected) << levels << " levels";
  }
}

}  // namespace
}  // namespace vell
