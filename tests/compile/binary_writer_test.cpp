#include "compile/binary_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "binary_builder.hpp"
#include "compile/text_reader.hpp"
#include "vell/convert.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;

std::string compiled(std::string_view text) {
  Result<std::string> binary = compile(text);
  if (!binary) return "fault: " + binary.fault().message();
  return *binary;
}

TEST(BinaryWriter, WritesTheExamplesByteForByte) {
  for (const testing::Example& example : testing::examples()) {
    EXPECT_EQ(compiled(example.text), example.binary) << example.what;
  }
}

TEST(BinaryWriter, LoneRootIsOneRecordAndItsName) {
  EXPECT_EQ(compiled("XMLB r {\n}"),
            BinaryBuilder().header().words({24, kNone, kNone, 0}).text("r").bytes());
  // An empty root name still starts the pool, as a lone zero byte.
  EXPECT_EQ(compiled("XMLB  {\n}"),
            BinaryBuilder().header().words({24, kNone, kNone, 0}).text("").bytes());
}

TEST(BinaryWriter, LinksSkipWholeSubtreesAndLastChildrenEndChains) {
  // r { a { x { } } b { } }: a has children and a sibling; x is a last child
  // without children; b is a last child.
  const std::string binary =
      compiled("XMLB r {\n   a {\n      x {\n      }\n   }\n   b {\n   }\n}");
  const std::uint32_t pool = 8 + 4 * 16;
  EXPECT_EQ(binary, BinaryBuilder()
                        .header()
                        .words({pool, kNone, 24, 0})         // r at 8
                        .words({pool + 2, 56, 40, 0})        // a at 24: sibling after x
                        .words({pool + 4, kNone, kNone, 0})  // x at 40
                        .words({pool + 6, kNone, kNone, 0})  // b at 56
                        .texts({"r", "a", "x", "b"})
                        .bytes());
}

TEST(BinaryWriter, PoolFollowsTheGroupsNotTheLines) {
  // The root's attribute is written after its children: the pool still has
  // the root's strings first.
  const std::string binary = compiled(
      "XMLB config {\n   item {\n   label = two words ;\n   }\n   item {\n   label = 10 ;\n   }\n"
      "size = 10 ;\n}\n");
  const std::uint32_t pool = 8 + 24 + 24 + 24;
  EXPECT_EQ(binary, BinaryBuilder()
                        .header()
                        .words({pool, kNone, 32, 1, pool + 7, pool + 12})
                        .words({pool + 15, 56, kNone, 1, pool + 20, pool + 26})
                        .words({pool + 15, kNone, kNone, 1, pool + 20, pool + 12})
                        .texts({"config", "size", "10", "item", "label", "two words"})
                        .bytes());
}

TEST(BinaryWriter, EmptyCaseAndPrefixStringsAreSeparateEntries) {
  const std::string binary = compiled("XMLB a {\nA =  ;\nab = a ;\n = A ;\n}");
  EXPECT_EQ(binary, BinaryBuilder()
                        .header()
                        .words({48, kNone, kNone, 3, 50, 52, 53, 48, 52, 50})
                        .texts({"a", "A", "", "ab"})
                        .bytes());
}

TEST(BinaryWriter, FileSizeIsCheckedIn64Bits) {
  const std::uint64_t k4GiB = std::uint64_t{1} << 32;
  struct Case {
    std::uint64_t records, pool;
    bool fits;
  };
  for (const Case c :
       {Case{16, 2, true}, Case{k4GiB - 8 - 2, 1, true}, Case{k4GiB - 8 - 2, 2, false},
        Case{0xFFFFFFF0ull, 7, true}, Case{0xFFFFFFF0ull, 8, false}, Case{k4GiB * 16, 0, false},
        Case{1, ~std::uint64_t{0}, false}, Case{~std::uint64_t{0} - 7, 0, false}}) {
    EXPECT_EQ(detail::fitsInFile(c.records, c.pool), c.fits) << c.records << " + " << c.pool;
  }
}

// The string store holds what 32-bit offsets reach. Strings past that are
// not kept: the table hands out 0 from then on, and laying out the pool
// gives the file-size fault once the text has been read. Shown here with a
// store of 10 bytes.
TEST(BinaryWriter, StringsPastTheStoresLimitEndInTheFileSizeFault) {
  struct Case {
    const char* text;
    bool fits;
  };
  // "r", "key", "value", "k": 10 bytes; "r" again adds none, "v" one more.
  for (const Case c : {Case{"XMLB r {\nkey = value ;\nk = r ;\n}\n", true},
                       Case{"XMLB r {\nkey = value ;\nk = v ;\n}\n", false}}) {
    detail::TextTree tree;
    tree.strings = detail::StringTable(10);
    ASSERT_FALSE(detail::readTextSource(c.text, tree)) << c.text;
    EXPECT_EQ(tree.strings.overflowed(), !c.fits) << c.text;
    EXPECT_EQ(tree.strings.at(2), "value");
    detail::PoolLayout pool;
    const std::optional<Fault> fault = detail::layOutPool(tree, pool);
    if (c.fits) {
      EXPECT_FALSE(fault) << c.text;
      EXPECT_EQ(pool.size, 10u + 4u);
    } else {
      ASSERT_TRUE(fault) << c.text;
      EXPECT_EQ(fault->kind(), FaultKind::tooLarge);
      EXPECT_EQ(tree.strings.intern("new"), 0u);
    }
  }
}

// Strings added at once, copied in out of order as threads do, read back
// as strings added one by one would; a room past the store's limit is
// refused and leaves the table overflowed.
TEST(BinaryWriter, StringsAddedAtOnceReadBackInOrderWithinTheStoresLimit) {
  detail::StringTable strings(12);
  ASSERT_EQ(strings.intern("root"), 0u);
  const std::optional<std::uint32_t> first = strings.addUnindexedRoom(3, 7);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 1u);
  strings.fillAdded(3, 8, "xyz");  // the last first: starts are set per string
  strings.fillAdded(2, 8, "");
  strings.fillAdded(1, 4, "abcd");
  ASSERT_EQ(strings.size(), 4u);
  EXPECT_EQ(strings.at(1), "abcd");
  EXPECT_EQ(strings.at(2), "");
  EXPECT_EQ(strings.at(3), "xyz");
  EXPECT_EQ(strings.storedBytes(), 11u);
  EXPECT_FALSE(strings.overflowed());
  EXPECT_FALSE(strings.addUnindexedRoom(1, 2));
  EXPECT_TRUE(strings.overflowed());
}

TEST(BinaryWriter, CompilingInMemoryGivesTheReadersFaults) {
  struct Case {
    std::string text;
    FaultKind kind;
    std::uint64_t line;
    std::string reason;
  };
  for (const Case& c : {Case{"", FaultKind::textBlank, 0}, Case{"r\n}", FaultKind::firstLine, 1},
                        Case{"XMLB r {\n}\n}", FaultKind::bracketCount, 3,
                             "the root group closed at line 2; this closing line has no group "
                             "to close"},
                        Case{"XMLB r {\n   a {\n =\n}", FaultKind::indentation, 3}}) {
    Result<std::string> binary = compile(c.text);
    ASSERT_FALSE(binary) << c.text;
    EXPECT_EQ(binary.fault(), Fault::atLineWithReason(c.kind, c.line, c.reason)) << c.text;
  }
}

}  // namespace
}  // namespace vell
