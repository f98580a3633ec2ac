/*
 * Checks how the strings of a tree are gathered into one pool where equal texts share an offset.
 * Most tests read a small source into a tree, build the pool from it, and compare the pool's
 * strings and offsets with those left in the groups. The path through a TextStore must give
 * exactly the same result as the one that interns the texts. The last tests use the pool functions
 * directly, without a tree.
 */
#include "compile/pool_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/text_reader.hpp"
#include "stop_capture.hpp"

namespace vell {
namespace {

// Keeps source, tree and pool together so that the views stay valid for as long as they are looked
// at. `text` comes first and is therefore destroyed last.
struct Built {
  std::string text;  // the tree's strings are views into it
  Group root;
  StringPool pool;
};

// Fills an object owned by the caller instead of returning one: moving a short string can move its
// characters and leave the views behind.
void build(const std::string& text, Built& built) {
  testing::CaptureStops capture;
  built.text = text;
  // Reads from the stored copy, not from the parameter, which may be a temporary that is gone
  // after the call.
  readTextSource(built.text, built.root);
  buildStringPool(built.root, built.pool);
}

TEST(PoolBuilder, InternsInPreOrderAndSharesRepeats) {
  const std::string text =
      "XMLB config {\nsize = 10 ;\n   item {\n   label = two words ;\n   }\n\n"
      "   item {\n   label = 10 ;\n   }\n\n}\n";
  Built built;
  build(text, built);
  const std::vector<std::string_view> strings{"config", "size", "10", "item", "label", "two words"};
  EXPECT_EQ(built.pool.strings, strings);
  // Offsets count from the start of the pool, zero bytes included: "config" takes 0 to 6, so
  // "size" is at 7 and "10" at 12. "two words" at 26 needs 10 bytes, which leaves the next offset
  // at 36.
  EXPECT_EQ(built.pool.offsets, (std::vector<std::uint32_t>{0, 7, 12, 15, 20, 26}));
  EXPECT_EQ(built.pool.nextOffset, 36u);

  const Group& root = built.root;
  EXPECT_EQ(root.nameOffset, 0u);
  EXPECT_EQ(root.keyOffsets, std::vector<std::uint32_t>{7});
  EXPECT_EQ(root.valueOffsets, std::vector<std::uint32_t>{12});
  for (const Group& item : root.children) {
    EXPECT_EQ(item.nameOffset, 15u);
    EXPECT_EQ(item.keyOffsets, std::vector<std::uint32_t>{20});
  }
  EXPECT_EQ(root.children[0].valueOffsets, std::vector<std::uint32_t>{26});
  EXPECT_EQ(root.children[1].valueOffsets, std::vector<std::uint32_t>{12});  // shared with size
}

TEST(PoolBuilder, ParentAttributesAfterAChildStillComeBeforeIt) {
  // The attribute line stands after the child in the file, but the parent's
  // attributes are interned before any child.
  Built built;
  build("XMLB r {\n   c {\n   ck = cv ;\n   }\npk = pv ;\n}", built);
  EXPECT_EQ(built.pool.strings, (std::vector<std::string_view>{"r", "pk", "pv", "c", "ck", "cv"}));
}

TEST(PoolBuilder, EmptyAndCaseAndPrefixStringsAreSeparateEntries) {
  Built built;
  build("XMLB  {\nKey =  ;\nkey = Ke ;\n =  ;\n}", built);
  // The empty root name comes first and every later empty text shares it.
  EXPECT_EQ(built.pool.strings, (std::vector<std::string_view>{"", "Key", "key", "Ke"}));
  EXPECT_EQ(built.pool.offsets, (std::vector<std::uint32_t>{0, 1, 5, 9}));
  // The third attribute has neither key nor value text, so both its offsets are 0, the place of
  // the empty root name.
  EXPECT_EQ(built.root.keyOffsets, (std::vector<std::uint32_t>{1, 5, 0}));
  EXPECT_EQ(built.root.valueOffsets, (std::vector<std::uint32_t>{0, 9, 0}));
}

// Every offset in the tree, in pre-order: name, then key and value pairs.
std::vector<std::uint32_t> treeOffsets(const Group& root) {
  std::vector<std::uint32_t> offsets;
  std::vector<const Group*> pending{&root};
  while (!pending.empty()) {
    const Group& group = *pending.back();
    pending.pop_back();
    offsets.push_back(group.nameOffset);
    // Expects a value offset for each key offset, as the pool builder leaves them.
    for (std::size_t i = 0; i < group.keyOffsets.size(); ++i) {
      offsets.push_back(group.keyOffsets[i]);
      offsets.push_back(group.valueOffsets[i]);
    }
    // Pushed last to first, so that the stack gives the first child back next and the order stays
    // pre-order.
    for (auto child = group.children.rbegin(); child != group.children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
  return offsets;
}

TEST(PoolBuilder, StoreIdsGiveTheSamePoolAsInterning) {
  const std::vector<std::string> texts{
      "XMLB config {\nsize = 10 ;\n   item {\n   label = two words ;\n   }\n\n"
      "   item {\n   label = 10 ;\n   }\n\n}\n",
      "XMLB r {\n   c {\n   ck = cv ;\n   }\npk = pv ;\nck = r ;\n}",
      "XMLB  {\nKey =  ;\nkey = Ke ;\n =  ;\n   Key {\n      key {\n      Ke = "
      "Key ;\n      }\n   }\n}",
      "XMLB r {\n}",
  };
  for (const std::string& text : texts) {
    Built interned;
    build(text, interned);

    // The capture inside `build` ended with that call, so this second reading needs its own.
    testing::CaptureStops capture;
    ByteBuffer buffer;
    buffer.assign(text);
    TextStore store;
    Group root;
    StringPool pool;
    readTextSourceIntoStore(buffer, root, store);
    buildStringPool(root, pool, store);

    EXPECT_EQ(pool.strings, interned.pool.strings) << text;
    EXPECT_EQ(pool.offsets, interned.pool.offsets) << text;
    EXPECT_EQ(pool.nextOffset, interned.pool.nextOffset) << text;
    // Equal pools alone would not show that a group points at the right entry, so the offsets in
    // the tree are compared as well.
    EXPECT_EQ(treeOffsets(root), treeOffsets(interned.root)) << text;
  }
}

TEST(StringPool, InternFindsTextsAppendedWithoutLooking) {
  StringPool pool;
  // The first two texts skip the lookup, yet intern must find them afterwards. "a" takes 2 bytes
  // and "bc" 3, so the new "d" lands at 5 and ends at 7.
  EXPECT_EQ(appendNew(pool, "a"), 0u);
  EXPECT_EQ(appendNew(pool, "bc"), 2u);
  EXPECT_EQ(intern(pool, "bc"), 2u);
  EXPECT_EQ(intern(pool, "a"), 0u);
  EXPECT_EQ(intern(pool, "d"), 5u);
  EXPECT_EQ(pool.strings, (std::vector<std::string_view>{"a", "bc", "d"}));
  EXPECT_EQ(pool.nextOffset, 7u);
}

TEST(StringPool, IndexKeepsFirstMetOffsetsAcrossGrowth) {
  // Enough strings to make the hash index grow several times.
  std::vector<std::string> texts;
  // The list is complete before the first intern, since the pool holds views and a growing vector
  // would move the strings. The factor keeps the names distinct: name0, name7919, name15838.
  for (int i = 0; i < 20000; ++i) texts.push_back("name" + std::to_string(i * 7919));
  StringPool pool;
  std::vector<std::uint32_t> first;
  for (const std::string& text : texts) first.push_back(intern(pool, text));
  std::uint64_t expected = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(first[i], expected);
    // The running sum is the offset a new string must get: name0 at 0, name7919 at 6, the next at
    // 15.
    expected += texts[i].size() + 1;
  }
  // A second round must find every text again and add nothing, which the size checks below
  // confirm.
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(intern(pool, texts[i]), first[i]);
  EXPECT_EQ(pool.strings.size(), texts.size());
  EXPECT_EQ(pool.nextOffset, expected);
}

TEST(StringPool, StringAtFindsOnlyExactStarts) {
  StringPool pool;
  pool.strings = {"cfg", "", "mode"};
  pool.offsets = {120, 124, 125};
  EXPECT_EQ(stringAt(pool, 120), "cfg");
  EXPECT_EQ(stringAt(pool, 124), "");
  EXPECT_EQ(stringAt(pool, 125), "mode");
  // A miss gives an empty text, just like the real empty string at 124. 121 lies inside "cfg" and
  // 126 inside "mode", so neither counts as a start.
  for (std::uint32_t miss : {0u, 119u, 121u, 126u, 0xFFFFFFFFu}) EXPECT_EQ(stringAt(pool, miss), "");
}

}  // namespace
}  // namespace vell
