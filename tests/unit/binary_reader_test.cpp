/*
 * Checks how a compiled binary is turned back into a tree of groups, and which damaged files are
 * refused. Binaries are put together word by word, then taken through three steps in a fixed
 * order: the string pool is read, the records are placed by their links, and the offsets are
 * resolved to texts. The resulting tree is compared as a one-line picture. Files that are odd but
 * accepted and files that must stop the reader are kept in two separate tables of cases.
 */
#include "decompile/binary_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "binary_builder.hpp"
#include "decompile/tree_reassembly.hpp"
#include "in_process.hpp"
#include "tree_dump.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::CaptureStops;
using testing::dumpTree;
using testing::kNone;
using testing::StopSignal;

// Reads a binary the way the decompile sequence does and pictures the tree.
std::string readTree(const std::string& binary) {
  // While this object lives, a stop in the reader reaches the test as a StopSignal, which the
  // hostile cases catch.
  CaptureStops capture;
  StringPool pool;
  readStringPool(binary, pool);
  // Without strings there is no first offset, and front() on an empty vector is undefined, so this
  // case gets a picture of its own.
  if (pool.offsets.empty()) return "(no strings)";
  Group root;
  // The first string's offset is also where the record area ends; with the pool at 80, records are
  // read from 8 up to 80.
  readGroupRecords(binary, root, pool.offsets.front());
  reassembleTree(root, pool);
  return dumpTree(root);
}

TEST(BinaryReader, PlacesRecordsByTheirLinks) {
  // Records at 8 (root), 24 (c1, one attribute), 48 (g, child of c1), 64 (c2);
  // pool at 80. After g the path is cut back to the root for c2.
  const std::string binary = BinaryBuilder()
                                 .header()
                                 .words({80, kNone, 24, 0})
                                 .words({82, 64, 48, 1, 85, 87})
                                 .words({89, kNone, kNone, 0})
                                 .words({91, kNone, kNone, 0})
                                 .text("r").text("c1").text("k").text("v").text("g").text("c2")
                                 .bytes();
  // Guards the hand-computed offsets: 8 header bytes, records of 16, 24, 16 and 16 bytes, and 14
  // bytes of strings make 94. If this fails, the links above no longer point where they claim.
  ASSERT_EQ(binary.size(), 94u);
  EXPECT_EQ(readTree(binary), R"("r" { "c1" ["k"="v"] { "g" } "c2" })");
}

TEST(BinaryReader, ReadsTheLayoutExampleWithDepths) {
  CaptureStops capture;
  const std::string binary = testing::cfgExampleBinary();
  StringPool pool;
  readStringPool(binary, pool);
  // An offset grows by the length of the string before it plus its zero byte: "cfg" at 0x78 puts
  // "mode" at 0x7C, and "mode" puts "fast" at 0x81.
  EXPECT_EQ(pool.offsets,
            (std::vector<std::uint32_t>{0x78, 0x7C, 0x81, 0x86, 0x8B, 0x8E, 0x90, 0x94, 0x96}));
  Group root;
  // The test stops before reassembleTree, so it looks at depths and raw offsets as the record
  // reader left them.
  readGroupRecords(binary, root, pool.offsets.front());
  ASSERT_EQ(root.children.size(), 2u);
  ASSERT_EQ(root.children[0].children.size(), 2u);
  EXPECT_EQ(root.children[0].children[1].depth, 2);
  // 0x8B is where "id" starts and 0x96, further down, is where "slow" starts.
  EXPECT_EQ(root.children[0].children[1].keyOffsets, std::vector<std::uint32_t>{0x8B});
  EXPECT_EQ(root.children[1].depth, 1);
  EXPECT_EQ(root.children[1].valueOffsets, std::vector<std::uint32_t>{0x96});
}

TEST(BinaryReader, LowestDepthWinsATie) {
  // c1 announces a sibling at 56 and its child g announces one there too:
  // the record at 56 becomes c1's sibling, not g's.
  const std::string binary = BinaryBuilder()
                                 .header()
                                 .words({72, kNone, 24, 0})
                                 .words({74, 56, 40, 0})
                                 .words({76, 56, kNone, 0})
                                 .words({78, kNone, kNone, 0})
                                 .text("r").text("a").text("g").text("b")
                                 .bytes();
  EXPECT_EQ(readTree(binary), R"("r" { "a" { "g" } "b" })");
}

// A chain of `levels` groups, each the first child of the one before, and
// after it one more record that every group whose depth is in `announcing`
// names as its next sibling. Returns the depth at which that record was
// placed, or -1 when it was read into the deepest group.
int depthOfLastRecord(std::size_t levels, std::initializer_list<std::uint32_t> announcing) {
  // Records in the chain have no attributes and so take 16 bytes each, after an 8-byte header. For
  // 32 levels the last record is at 520 and the pool at 536.
  const std::uint32_t last = 8 + 16 * std::uint32_t(levels);
  const std::uint32_t poolStart = last + 16;
  BinaryBuilder builder;
  builder.header();
  for (std::uint32_t depth = 0; depth < levels; ++depth) {
    // Depth 0 must not be in the list: a sibling announced by the root stops the reader as damage.
    const bool announces = std::find(announcing.begin(), announcing.end(), depth) != announcing.end();
    const std::uint32_t child = depth + 1 < levels ? 8 + 16 * (depth + 1) : kNone;
    // The name offset is the pool start for every record, so one string "g" serves the whole
    // chain, and the first record's name offset marks the pool as the reader expects.
    builder.words({poolStart, announces ? last : kNone, child, 0});
  }
  builder.words({poolStart, kNone, kNone, 0}).text("g");

  CaptureStops capture;
  StringPool pool;
  readStringPool(builder.bytes(), pool);
  Group root;
  readGroupRecords(builder.bytes(), root, pool.offsets.front());
  // Following first children walks down the chain. A record announced at depth d is a second child
  // of the group at depth d - 1, so the first group with two children is its parent.
  for (const Group* group = &root; !group->children.empty(); group = &group->children.front()) {
    // The stored depth is returned, not the number of steps walked, so a record put in the right
    // place with a wrong depth still fails the test.
    if (group->children.size() == 2) return group->children.back().depth;
  }
  return -1;
}

TEST(BinaryReader, LowestAnnouncingDepthWinsAtEveryDepth) {
  // Shallow and deep levels are looked up in different ways; the lowest depth
  // that announced the position takes the record wherever the others lie.
  const struct {
    // Order in the list makes no difference, since it is only searched: {3, 20} and {20, 3} build
    // the same file. The empty list builds a file where nothing announces the last record.
    std::initializer_list<std::uint32_t> announcing;
    int placedAt;
  } cases[] = {
      {{3, 20}, 3},   {{20, 3}, 3},  {{15, 16}, 15}, {{16, 15}, 15}, {{16}, 16},
      {{17, 19}, 17}, {{30}, 30},    {{1, 2}, 1},    {{}, -1},
  };
  for (const auto& c : cases) {
    std::string announcing;
    for (std::uint32_t depth : c.announcing) announcing += std::to_string(depth) + " ";
    // With 32 levels the chain has depths 0 to 31, so the cases reach both small depths and ones
    // near its end.
    EXPECT_EQ(depthOfLastRecord(32, c.announcing), c.placedAt) << "announced at depths " << announcing;
  }
}

TEST(TreeReassembly, EveryKeyOffsetGetsAKeyAndAValue) {
  // A tree built by hand may have fewer value offsets than key offsets: the
  // missing values are empty and every key still has one.
  CaptureStops capture;
  // Only the pool of this file matters here: "r" is at 24, "k" at 26 and "v" at 28. Its record is
  // never read.
  const std::string binary =
      BinaryBuilder().header().words({24, kNone, kNone, 0}).text("r").text("k").text("v").bytes();
  StringPool pool;
  readStringPool(binary, pool);
  Group root;
  root.nameOffset = 24;
  root.keyOffsets = {26, 28, 26};
  // One value for three keys: the first key pairs with "v", the second and third get empty values.
  // The repeated key 26 must give two separate attributes.
  root.valueOffsets = {28};
  root.addChild().nameOffset = 26;
  reassembleTree(root, pool);
  EXPECT_EQ(dumpTree(root), R"("r" ["k"="v" "v"="" "k"=""] { "k" })");
}

// A file that is unusual but accepted, with the picture of the tree it must give.
struct DefinedCase {
  const char* what;
  std::string binary;
  std::string tree;
};

// gtest finds this overload by the argument's type and prints the short description instead of a
// dump of the struct's bytes.
void PrintTo(const DefinedCase& c, std::ostream* os) { *os << c.what; }

class BinaryReaderDefined : public ::testing::TestWithParam<DefinedCase> {};

TEST_P(BinaryReaderDefined, ReadsAsDefined) {
  EXPECT_EQ(readTree(GetParam().binary), GetParam().tree) << GetParam().what;
}

// Replaces the first 8 bytes of the example and keeps the rest, so link and pool offsets stay
// correct and only the header differs.
std::string withHeader(std::uint32_t a, std::uint32_t b) {
  std::string binary = testing::cfgExampleBinary();
  return BinaryBuilder().words({a, b}).raw(std::string_view(binary).substr(8)).bytes();
}

// In the case of the unmatched record, the second record sits at 32 while no link names 32. It is
// read into the root: its name "c" replaces "a", but the pair already read stays. In the case of
// offsets that name no string, 33 falls inside "root", which starts at 32, and 3 lies in the
// header; neither is the start of a string. The smallest file accepted is 12 bytes, with a pool
// start of 12.
INSTANTIATE_TEST_SUITE_P(
    Files, BinaryReaderDefined,
    ::testing::Values(
        DefinedCase{"any header is accepted", withHeader(0, 0),
                    R"("cfg" ["mode"="fast"] { "item" ["id"="1"] { "sub" "sub" ["id"="2"] })"
                    R"( "item" ["mode"="slow"] })"},
        DefinedCase{"a record that matches nothing is read into the root",
                    BinaryBuilder()
                        .header()
                        .words({48, kNone, kNone, 1, 50, 50})
                        .words({52, kNone, kNone, 0})
                        .text("a").text("b").text("c")
                        .bytes(),
                    R"("c" ["b"="b"])"},
        DefinedCase{"an attribute count with the top bit set reads no pairs",
                    BinaryBuilder().header().words({24, kNone, kNone, 0x80000000u}).text("r").bytes(),
                    R"("r")"},
        DefinedCase{"offsets that name no string give empty texts",
                    BinaryBuilder()
                        .header()
                        .words({32, kNone, kNone, 1, 33, 3})
                        .text("root").text("")
                        .bytes(),
                    R"("root" [""=""])"},
        DefinedCase{"a pool start equal to the file size leaves no strings",
                    BinaryBuilder().header().words({12}).bytes(), "(no strings)"}));

TEST(BinaryReader, ExtraZeroBytesAreEmptyStrings) {
  CaptureStops capture;
  StringPool pool;
  // The pool's strings are views into the file, which must outlive them.
  const std::string binary =
      BinaryBuilder().header().words({24, kNone, kNone, 0}).text("r").raw(std::string(2, '\0')).bytes();
  readStringPool(binary, pool);
  EXPECT_EQ(pool.strings, (std::vector<std::string_view>{"r", "", ""}));
  // "r" takes bytes 24 and 25 with its terminator. The zero bytes at 26 and 27 each end a string
  // that has no characters, so each gets an offset of its own.
  EXPECT_EQ(pool.offsets, (std::vector<std::uint32_t>{24, 26, 27}));
}

// A file the reader must refuse, with the complete message it must stop with.
struct HostileCase {
  const char* what;
  std::string binary;
  std::string message;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class BinaryReaderHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(BinaryReaderHostile, StopsWithMessage) {
  try {
    readTree(GetParam().binary);
    // Reached only when readTree returned normally. FAIL records the failure and leaves the test,
    // so an accepted file can't pass unnoticed.
    FAIL() << "accepted: " << GetParam().what;
  } catch (const StopSignal& stop) {
    EXPECT_EQ(stop.what(), GetParam().message) << GetParam().what;
    // The layout travels with the stop apart from its text, so it needs its own check; the same
    // one is expected for the blank file and for damage.
    EXPECT_EQ(stop.layout, Layout::spaced);
  }
}

// Wraps a reason in the wording shared by the damage messages, so the table below states only what
// differs.
std::string damaged(const char* reason) {
  return std::string("Error: Input file is damaged (") + reason + ")";
}

// The limits are tried from just outside. Eleven bytes is one short of the header and pool start.
// A pool at 20 cuts into the record at 8, whose fixed part ends at 24. Two attribute pairs end at
// 8 + 16 + 16 = 40, beyond a pool at 32. The last case shows that the sibling check also holds for
// a record that ends up in the root because no link named its position.
INSTANTIATE_TEST_SUITE_P(
    Files, BinaryReaderHostile,
    ::testing::Values(
        HostileCase{"empty file", "", "Error: Input file blank"},
        HostileCase{"one byte", "x", damaged("shorter than 12 bytes")},
        HostileCase{"eleven bytes", std::string(11, '\0'), damaged("shorter than 12 bytes")},
        HostileCase{"pool start of 8: no record",
                    BinaryBuilder().header().words({8}).text("r").bytes(),
                    damaged("string pool start out of range")},
        HostileCase{"pool start inside the header",
                    BinaryBuilder().header().words({3}).text("r").bytes(),
                    damaged("string pool start out of range")},
        HostileCase{"pool start beyond the file",
                    BinaryBuilder().header().words({999, kNone, kNone, 0}).text("r").bytes(),
                    damaged("string pool start out of range")},
        HostileCase{"last string not terminated",
                    BinaryBuilder().header().words({24, kNone, kNone, 0}).raw("r").bytes(),
                    damaged("last string not terminated")},
        HostileCase{"fixed record bytes run into the pool",
                    BinaryBuilder().header().words({20, kNone, kNone}).text("r").bytes(),
                    damaged("group record runs into the string pool")},
        HostileCase{"attribute pairs run into the pool",
                    BinaryBuilder().header().words({32, kNone, kNone, 2, 32, 32}).text("r").bytes(),
                    damaged("group record runs into the string pool")},
        HostileCase{"a huge attribute count allocates nothing",
                    BinaryBuilder().header().words({24, kNone, kNone, 0x7FFFFFFF}).text("r").bytes(),
                    damaged("group record runs into the string pool")},
        HostileCase{"root with a sibling",
                    BinaryBuilder().header().words({40, 24, kNone, 0}).words({40, kNone, kNone, 0}).text("r").bytes(),
                    damaged("root group has a sibling")},
        HostileCase{"a later record read into the root claims a sibling",
                    BinaryBuilder().header().words({40, kNone, kNone, 0}).words({40, 40, kNone, 0}).text("r").bytes(),
                    damaged("root group has a sibling")}));

}  // namespace
}  // namespace vell
