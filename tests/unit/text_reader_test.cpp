/*
 * Checks how a text source is cut into a tree of groups, by line and column position. Two readers
 * are held to the same results: one whose tree refers to the source text, and one that keeps the
 * strings in a TextStore so that the text may be destroyed. Tables of cases give the accepted cuts
 * and the inputs that must stop the reader with a given message and layout. The last test checks
 * that the store reader hands over memory it has finished with, and that the tree survives its
 * reuse.
 */
#include "compile/text_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shared/spare_memory.hpp"
#include "stop_capture.hpp"
#include "tree_dump.hpp"

namespace vell {
namespace {

using testing::CaptureStops;
using testing::dumpTree;
using testing::StopSignal;

// The picture is made while `text` is still alive, because the tree from this reader holds views
// into it.
std::string readTree(const std::string& text) {
  CaptureStops capture;
  Group root;
  readTextSource(text, root);
  return dumpTree(root);
}

ByteBuffer bufferOf(const std::string& text) {
  ByteBuffer buffer;
  buffer.assign(text);
  return buffer;
}

// Reads through a store, then overwrites the text: the tree must not need it.
std::string readTreeIntoStore(const std::string& text) {
  CaptureStops capture;
  ByteBuffer buffer = bufferOf(text);
  TextStore store;
  Group root;
  readTextSourceIntoStore(buffer, root, store);
  // Any string still pointing into the buffer would now show up as a run of # in the picture.
  std::memset(buffer.data(), '#', buffer.size());
  return dumpTree(root);
}

TEST(TextReader, ReadsTheConfigExample) {
  const std::string text =
      "XMLB config {\n"
      "size = 10 ;\n"
      "   item {\n"
      "   label = two words ;\n"
      "   }\n"
      "\n"
      "}\n";
  EXPECT_EQ(readTree(text), R"("config" ["size"="10"] { "item" ["label"="two words"] })");
}

TEST(TextReader, SetsDepthsAsGroupsOpen) {
  CaptureStops capture;
  Group root;
  readTextSource("XMLB a {\n   b {\n      c {\n      }\n   }\n   d {\n   }\n}", root);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.depth, 0);
  EXPECT_EQ(root.children[0].depth, 1);
  EXPECT_EQ(root.children[0].children[0].depth, 2);
  // After `b` and its child have closed, the depth must be back to 1 for `d`.
  EXPECT_EQ(root.children[1].depth, 1);
}

TEST(TextReader, EveryListIsExactlyItsFinalSize) {
  // Lists of many sizes, attributes before and after children, several levels.
  std::string text = "XMLB r {\n";
  // The group number drives the sizes: group 39 gets 39 attributes before its children, 4 children
  // and 4 attributes after them. Group 0 has none of these, which covers empty lists.
  for (int group = 0; group < 40; ++group) {
    text += "   g {\n";
    for (int i = 0; i < group; ++i) text += "   k = v ;\n";
    for (int child = 0; child < group % 7; ++child) text += "      c {\n      a = b ;\n      }\n";
    for (int i = 0; i < group % 5; ++i) text += "   after = v ;\n";
    text += "   }\n";
    // Written between two children of the root, so the root's attributes and children grow in
    // turns and neither list is finished early.
    text += "late = v ;\n";
  }
  text += "}\n";
  for (const bool intoStore : {false, true}) {
    CaptureStops capture;
    Group root;
    TextStore store;
    ByteBuffer buffer = bufferOf(text);
    if (intoStore) {
      readTextSourceIntoStore(buffer, root, store);
    } else {
      readTextSource(text, root);
    }
    ASSERT_EQ(root.children.size(), 40u);
    std::vector<const Group*> pending{&root};
    while (!pending.empty()) {
      const Group& group = *pending.back();
      pending.pop_back();
      // Spare capacity would pass any comparison of contents, so it is checked directly. The order
      // in which groups are visited makes no difference here.
      EXPECT_EQ(group.children.capacity(), group.children.size()) << group.name;
      EXPECT_EQ(group.keys.capacity(), group.keys.size()) << group.name;
      EXPECT_EQ(group.values.capacity(), group.values.size()) << group.name;
      for (const Group& child : group.children) pending.push_back(&child);
    }
  }
}

// A source text and the tree it must give; the same cases run through both readers.
struct ReadCase {
  const char* what;
  std::string text;
  std::string tree;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class TextReaderCuts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextReaderCuts, CutsByPosition) { EXPECT_EQ(readTree(GetParam().text), GetParam().tree); }

TEST_P(TextReaderCuts, CutsTheSameWhenKeptInAStore) {
  EXPECT_EQ(readTreeIntoStore(GetParam().text), GetParam().tree);
}

// Cuts go by count, not by looking at the characters. A child's opening line loses 3 characters
// per depth at the front and 2 at the end: a tab and "item {" at depth 1 lose the tab, "i" and
// "t", then " {", which leaves "em". An attribute is indented by its group's depth, so the root's
// have no indentation and "   k" keeps its spaces. A value starts one character after the equals
// sign's neighbour and loses the last 2, so "= a = b ;" gives "a = b".
INSTANTIATE_TEST_SUITE_P(
    Lines, TextReaderCuts,
    ::testing::Values(
        ReadCase{"two spaces after the keyword give an empty root name", "XMLB  config {\n}",
                 R"("")"},
        ReadCase{"no space: the whole line is the root name", "config{\n}", R"("config{")"},
        ReadCase{"a root name keeps only its first word", "XMLB my root {\n}", R"("my")"},
        ReadCase{"the keyword is never compared", "anything r {\n}", R"("r")"},
        ReadCase{"the rest of the root line is ignored", "XMLB r { k = v ; }\n}", R"("r")"},
        ReadCase{"a line with both braces only opens", "XMLB r {\n   a {}\n   }\n}",
                 R"("r" { "a " })"},
        ReadCase{"only the first equals sign splits", "XMLB r {\nk = a = b ;\n}",
                 R"("r" ["k"="a = b"])"},
        ReadCase{"a deeper-indented key keeps its spaces", "XMLB r {\n   k = v ;\n}",
                 R"("r" ["   k"="v"])"},
        ReadCase{"the writer's empty value", "XMLB r {\nk =  ;\n}", R"("r" ["k"=""])"},
        ReadCase{"equals sign right after the indentation's end: empty key", "XMLB r {\n = v ;\n}",
                 R"("r" [""="v"])"},
        ReadCase{"equals sign inside the indentation: key runs to the end",
                 "XMLB r {\n   a {\n=  abc ;\n   }\n}", R"("r" { "a" ["abc ;"=" abc"] })"},
        ReadCase{"a short value loses nothing at the end", "XMLB r {\nk =x\n}", R"("r" ["k"=""])"},
        ReadCase{"tabs are ordinary text and get cut", "XMLB r {\n\titem {\n   }\n}",
                 R"("r" { "em" })"},
        ReadCase{"trailing spaces end up in the name", "XMLB r {\n   item {  \n   }\n}",
                 R"("r" { "item {" })"},
        ReadCase{"an opening line of just the brace gives an empty name",
                 "XMLB r {\n    {\n   }\n}", R"("r" { "" })"},
        ReadCase{"duplicates are kept in file order",
                 "XMLB r {\nk = 1 ;\nk = 2 ;\n   s {\n   }\n   s {\n   }\n}",
                 R"("r" ["k"="1" "k"="2"] { "s" "s" })"},
        ReadCase{"an attribute after a child belongs to the parent",
                 "XMLB r {\n   a {\n   }\nk = v ;\n}", R"("r" ["k"="v"] { "a" })"},
        ReadCase{"other lines after the root's end are ignored", "XMLB r {\n}\n\nnote\n",
                 R"("r")"}));

// An input that must be refused, with the full message and the layout that goes with it.
struct StopCase {
  const char* what;
  std::string text;
  std::string message;
  Layout layout;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class TextReaderStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(TextReaderStops, StopsWithMessage) {
  CaptureStops capture;
  // Both readers must refuse the input in the same way. Tree, store and buffer are made anew on
  // each round, so the first stop leaves nothing for the second.
  for (const bool intoStore : {false, true}) {
    Group root;
    TextStore store;
    ByteBuffer buffer = bufferOf(GetParam().text);
    try {
      if (intoStore) {
        readTextSourceIntoStore(buffer, root, store);
      } else {
        readTextSource(GetParam().text, root);
      }
      // Names the reader as well, since the description alone would not tell which of the two
      // rounds went wrong.
      FAIL() << "accepted: " << GetParam().what << (intoStore ? " (into a store)" : "");
    } catch (const StopSignal& stop) {
      EXPECT_EQ(stop.what(), GetParam().message) << GetParam().what;
      EXPECT_EQ(stop.layout, GetParam().layout) << GetParam().what;
    }
  }
}

const std::string kBlank = "Error: Input file is blank";
const std::string kFirst = "Error: Check first line for opening bracket placement";
// Stands for more than unequal counts: a group opened after the root has closed gets this message
// although its source has two opening and two closing lines.
const std::string kCount =
    "Error: Number of opening barckets does not match "
    "number of closing brackets";

INSTANTIATE_TEST_SUITE_P(
    Inputs, TextReaderStops,
    ::testing::Values(
        StopCase{"no bytes at all", "", kBlank, Layout::tight},
        StopCase{"only a line end is one empty line", "\n", kFirst, Layout::tight},
        StopCase{"first line starts with the brace", "{ r\n}", kFirst, Layout::tight},
        StopCase{"root brace on line 2", "XMLB r\n{\n}", kFirst, Layout::tight},
        StopCase{"missing closing line", "XMLB r {\n   a {\n   }\n", kCount, Layout::spaced},
        StopCase{"extra closing line", "XMLB r {\n}\n}\n", kCount, Layout::spaced},
        StopCase{"group opened after the root closed", "XMLB r {\n}\n   a {\n   }\n", kCount,
                 Layout::spaced},
        StopCase{"attribute after the root closed", "XMLB r {\n}\nk = v ;\n", kCount,
                 Layout::spaced},
        StopCase{"opening line shorter than its indentation", "XMLB r {\n   a {\n  {\n      }\n}",
                 "Error: Check line 3 for indentation", Layout::tight},
        StopCase{"attribute line shorter than its indentation", "XMLB r {\n   a {\n =\n   }\n}",
                 "Error: Check line 3 for indentation", Layout::tight},
        StopCase{"equals sign as the last character", "XMLB r {\n\nk =\n}",
                 "Error: Check line 3 for a value after the equals sign", Layout::tight}));

TEST(TextReader, SplitFirstWordAndChildGroupName) {
  std::string_view text = "XMLB config {";
  // The view passed in is moved past the word and its space. Without a space the whole text is
  // returned and the view stays as it was, as `noSpace` shows.
  EXPECT_EQ(splitFirstWord(text), "XMLB");
  EXPECT_EQ(text, "config {");
  std::string_view noSpace = "alone";
  EXPECT_EQ(splitFirstWord(noSpace), "alone");
  EXPECT_EQ(noSpace, "alone");

  // Depth 2 drops 6 characters at the front, which leaves "name {", and the last 2 are then cut
  // off.
  EXPECT_EQ(childGroupName("      name {", 2), "name");
  EXPECT_EQ(childGroupName("   x", 1), "x");  // fewer than 2 left: nothing cut at the end
}

// Records the memory the reader hands over and scribbles over it at once, as
// a taker that reuses it would.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> handedOver;

// Installed as a plain function pointer, so it has no object to write to and records into the
// namespace-level list, as half-open address ranges.
bool scribbleOver(void* bytes, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
  handedOver.emplace_back(begin, begin + size);
  // Overwriting at once means that a later read of this memory by the reader, or a string left
  // pointing there, spoils the tree and fails the comparison.
  std::memset(bytes, 0xA5, size);
  return true;
}

// Installs the taker for one scope and takes it out again even when the scope is left early. The
// list is cleared at the start and not at the end, so the ranges can still be examined afterwards.
class SpareMemoryRecorder {
 public:
  SpareMemoryRecorder() {
    handedOver.clear();
    setSpareMemoryTaker(&scribbleOver);
  }
  ~SpareMemoryRecorder() { setSpareMemoryTaker(nullptr); }
};

TEST(TextReader, HandsOverTheTextAlreadyReadAndKeepsTheTreeWhole) {
  // About 20 MB: groups of many attributes over a small vocabulary.
  std::string text = "XMLB settings {\n";
  // The loop runs until the text has passed 20 MiB, enough for a large part to be handed over
  // while reading is still going on.
  for (int group = 0; text.size() < (std::size_t{20} << 20); ++group) {
    text += "   section {\n";
    for (int i = 0; i < 500; ++i) {
      text += "   key" + std::to_string(i % 37) + " = value" + std::to_string((group + i) % 101) +
              " ;\n";
    }
    text += "   }\n\n";
  }
  text += "}\n";
  // Made before the taker is installed, from the reader that leaves its text alone, so the
  // expected tree can't be affected by the scribbling.
  const std::string expected = readTree(text);

  CaptureStops capture;
  ByteBuffer buffer = bufferOf(text);
  TextStore store;
  Group root;
  {
    // The scope ends right after reading, so the taker is gone before the tree is walked and the
    // checks begin.
    SpareMemoryRecorder recorder;
    readTextSourceIntoStore(buffer, root, store);
  }
  EXPECT_EQ(dumpTree(root), expected);
  // The vocabulary has 37 keys, 101 values and two group names, 140 distinct strings in all, used
  // by many thousands of attributes.
  EXPECT_LT(store.size(), 200u) << "each distinct string is kept once";

  // Whole pages, in order, inside the text and short of its end, covering
  // all but the last few megabytes.
  ASSERT_FALSE(handedOver.empty());
  const auto textBegin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const auto textEnd = textBegin + buffer.size();
  std::uintptr_t previousEnd = textBegin;
  std::uintptr_t covered = 0;
  for (const auto& [begin, end] : handedOver) {
    EXPECT_EQ(begin % 4096, 0u);
    EXPECT_EQ(end % 4096, 0u);
    // Starting no earlier than the last end rules out both overlap and going back, so no byte is
    // counted twice in `covered`.
    EXPECT_GE(begin, previousEnd);
    EXPECT_LT(begin, end);
    EXPECT_LE(end, textEnd);
    covered += end - begin;
    previousEnd = end;
  }
  // Up to 9 MiB may stay with the reader. The text is over 20 MiB, so the subtraction can't go
  // below zero and at least 11 MiB must have been handed over.
  EXPECT_GE(covered, buffer.size() - (std::size_t{9} << 20));
}

}  // namespace
}  // namespace vell
