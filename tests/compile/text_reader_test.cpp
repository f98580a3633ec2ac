/*
 * Checks that a text source is cut into groups, attributes and numbered strings by position, and
 * that the way the text arrives makes no difference. The case tables go through three routes into
 * a TextTree: the whole text at once, small pieces given to one TextSourceReader, and a read split
 * into parts. Each route ends in describe, which gives either a picture of the tree or a fault
 * with its line, so one expected string serves all three. Further tests look at the string
 * numbers, which the picture hides, at two cutting helpers and at a long interleaved input. A
 * TextSourceReader driven by hand gets read for each piece, then finish, and either may report a
 * fault.
 */
#include "compile/text_reader.hpp"

#include "compile/parted_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tree_dump.hpp"

namespace vell {
namespace {

using detail::TextTree;

using testing::describe;

// The tree as a picture, or the fault as "line: message".
std::string readTree(const std::string& text) {
  TextTree tree;
  // describe takes the tree by reference, so it sees the filled tree whichever argument is
  // evaluated first. On a fault it does not look at the tree at all.
  return describe(detail::readTextSource(text, tree), tree);
}

// The same, with the text handed over in pieces of `step` bytes, each piece
// overwritten once it has been read, as a reused read buffer would be.
std::string readTreeInPieces(const std::string& text, std::size_t step) {
  TextTree tree;
  detail::TextSourceReader reader(tree);
  std::string piece;
  // An empty text never enters this loop, so finish alone has to report the blank input. The last
  // piece may be shorter than step, because assign stops at the end of the text.
  for (std::size_t at = 0; at < text.size(); at += step) {
    piece.assign(text, at, step);
    if (auto fault = reader.read(piece)) return describe(fault, tree);
    // A name, key or value still held as a view into the piece would now show up as '#' in the
    // picture.
    piece.assign(piece.size(), '#');
  }
  // Some faults can only be known here: after "XMLB r {\n   a {\n   }\n" a closing line could
  // still follow, until the text is said to be over.
  return describe(reader.finish(), tree);
}

// The same, read in parts on threads of their own.
std::string readTreeInParts(const std::string& text, std::size_t parts) {
  TextTree tree;
  return describe(detail::readTextSourceInParts(text, tree, parts), tree);
}

struct ReadCase {
  const char* what;
  std::string text;
  // Written as dumpTree prints it: a group's attributes in brackets come before its children in
  // braces, wherever they stood in the text.
  std::string tree;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. A failing case is then named by its description.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class TextReaderCuts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextReaderCuts, CutsByPosition) { EXPECT_EQ(readTree(GetParam().text), GetParam().tree); }

TEST_P(TextReaderCuts, CutsTheSameWhenTheTextComesInPieces) {
  // Steps of 1 put a boundary between all neighbouring bytes, so also inside names and between a
  // carriage return and its line feed. Steps of 16 and 17 put the cuts on, and drifting away from,
  // multiples of sixteen bytes.
  for (std::size_t step : {1, 2, 3, 7, 16, 17}) {
    EXPECT_EQ(readTreeInPieces(GetParam().text, step), GetParam().tree) << "pieces of " << step;
  }
}

TEST_P(TextReaderCuts, CutsTheSameWhenTheTextIsReadInParts) {
  // Several cases have only two lines, so eight parts also covers asking for more parts than there
  // are lines.
  for (std::size_t parts : {2, 3, 8}) {
    EXPECT_EQ(readTreeInParts(GetParam().text, parts), GetParam().tree) << parts << " parts";
  }
}

// The expected trees follow from counting bytes. A child's opening line loses three bytes per
// level at the front and two at the end, whatever they are: "\titem {" at level 1 loses the tab,
// "it" and " {", which leaves "em". An attribute is cut around its first equals sign: in "k = a =
// b ;" the key ends one byte before it, and the value starts two bytes after it and drops the last
// two bytes, giving "a = b".
INSTANTIATE_TEST_SUITE_P(
    Lines, TextReaderCuts,
    ::testing::Values(
        ReadCase{"the config example",
                 "XMLB config {\nsize = 10 ;\n   item {\n   label = two words ;\n   }\n\n}\n",
                 R"("config" ["size"="10"] { "item" ["label"="two words"] })"},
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
        ReadCase{"attributes around children all belong to the parent, in order",
                 "XMLB r {\na = 1 ;\n   c {\n   x = 2 ;\n   }\nb = 3 ;\n   d {\n   y = 4 ;\n   }\n"
                 "e = 5 ;\n}",
                 R"("r" ["a"="1" "b"="3" "e"="5"] { "c" ["x"="2"] "d" ["y"="4"] })"},
        ReadCase{
            "a nested group's late attributes stay its own",
            "XMLB r {\n   a {\n      b {\n      k = 1 ;\n      }\n   k = 2 ;\n   }\nk = 3 ;\n}",
            R"("r" ["k"="3"] { "a" ["k"="2"] { "b" ["k"="1"] } })"},
        ReadCase{"other lines after the root's end are ignored", "XMLB r {\n}\n\nnote\n", R"("r")"},
        // Text mode, done while reading.
        ReadCase{"carriage returns before line feeds are dropped",
                 "XMLB r {\r\nk = v ;\r\n   c {\r\n   }\r\n}\r\n", R"("r" ["k"="v"] { "c" })"},
        ReadCase{"a carriage return inside a line is dropped before cutting",
                 "XMLB r {\nk\r = v\r\r ;\n   c\r {\n   }\n}", R"("r" ["k"="v"] { "c" })"},
        ReadCase{"a carriage return far into a long line, read sixteen bytes at a time",
                 "XMLB r {\r\nabcdefghijklmnopqrstuvwxyz = 0123456789012345\r6789 ;\r\r\n}",
                 R"("r" ["abcdefghijklmnopqrstuvwxyz"="01234567890123456789"])"},
        ReadCase{"carriage returns inside the indentation do not count as indentation",
                 "XMLB r {\n   c {\n\r   k = v ;\n   }\n}", R"("r" { "c" ["k"="v"] })"},
        ReadCase{"carriage returns after the last line feed are no line", "XMLB r {\n}\n\r\r",
                 R"("r")"},
        ReadCase{"the 0x1A byte ends the text", std::string("XMLB r {\n}\n\x1A   c {\n", 15),
                 R"("r")"}));

struct FaultCase {
  const char* what;
  std::string text;
  std::string fault;  // line: message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class TextReaderFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TextReaderFaults, ReportsTheFaultAndItsLine) {
  EXPECT_EQ(readTree(GetParam().text), GetParam().fault);
}

TEST_P(TextReaderFaults, ReportsTheSameWhenTheTextComesInPieces) {
  // The fault may come from read or from finish, depending on where the pieces end, but its line
  // and message must not change.
  for (std::size_t step : {1, 2, 5, 16}) {
    EXPECT_EQ(readTreeInPieces(GetParam().text, step), GetParam().fault) << "pieces of " << step;
  }
}

TEST_P(TextReaderFaults, ReportsTheSameWhenTheTextIsReadInParts) {
  // A fault in a later part must still carry its line number in the whole text, not one counted
  // from the start of that part.
  for (std::size_t parts : {2, 3, 8}) {
    EXPECT_EQ(readTreeInParts(GetParam().text, parts), GetParam().fault) << parts << " parts";
  }
}

const std::string kBlank = "0: Error: Input file is blank";
const std::string kFirst = "1: Error: Check first line for opening bracket placement";
// Has no line number of its own, so each case puts one in front. The messages are compared byte
// for byte, spelling included.
const std::string kCount =
    ": Error: Number of opening barckets does not match number of closing brackets";

INSTANTIATE_TEST_SUITE_P(
    Inputs, TextReaderFaults,
    ::testing::Values(
        FaultCase{"no bytes at all", "", kBlank},
        FaultCase{"only carriage returns", "\r\r\r", kBlank},
        FaultCase{"the end byte first",
                  "\x1A"
                  "XMLB r {\n}",
                  kBlank},
        FaultCase{"only a line end is one empty line", "\n", kFirst},
        FaultCase{"a carriage return, line feed pair too", "\r\n", kFirst},
        FaultCase{"first line starts with the brace", "{ r\n}", kFirst},
        FaultCase{"root brace on line 2", "XMLB r\n{\n}", kFirst},
        FaultCase{"missing closing line: the group the indentation shows left open",
                  "XMLB r {\n   a {\n      b {\n      }\n   c {\n", "2" + kCount},
        FaultCase{"missing closing line: else the innermost open group's line",
                  "XMLB r {\n   a {\n      b {\n      }\n      c {\n", "5" + kCount},
        FaultCase{"missing root closing line", "XMLB r {\n   a {\n   }\n", "1" + kCount},
        FaultCase{"extra closing line", "XMLB r {\n}\n\n}\n}\n", "4" + kCount},
        FaultCase{"group opened after the root closed", "XMLB r {\n}\n   a {\n   }\n",
                  "3" + kCount},
        FaultCase{"attribute after the root closed", "XMLB r {\n}\nk = v ;\n", "3" + kCount},
        FaultCase{"opening line shorter than its indentation", "XMLB r {\n   a {\n  {\n      }\n}",
                  "3: Error: Check line 3 for indentation"},
        FaultCase{"attribute line shorter than its indentation", "XMLB r {\n   a {\n =\n   }\n}",
                  "3: Error: Check line 3 for indentation"},
        FaultCase{"equals sign as the last character", "XMLB r {\n\nk =\n}",
                  "3: Error: Check line 3 for a value after the equals sign"},
        FaultCase{"line numbers count lines, not carriage returns", "XMLB r {\r\n\r\r\nk =\r\n}",
                  "3: Error: Check line 3 for a value after the equals sign"}));

TEST(TextReader, DistinctStringsAreKeptOnceInFirstMetOrder) {
  TextTree tree;
  // The same text turns up in different roles: r is a group name and a value, k and v are each a
  // key and a value. All roles share one numbering, so a repeat in another role gets no new
  // number.
  ASSERT_FALSE(detail::readTextSource(
      "XMLB r {\n   c {\n   k = r ;\n   }\nk = v ;\n   c {\n   v = k ;\n   }\n}", tree));
  std::string strings;
  for (std::uint32_t id = 0; id < tree.strings.size(); ++id) {
    strings += std::string(tree.strings.at(id)) + ",";
  }
  EXPECT_EQ(strings, "r,c,k,v,");
}

// Strings are numbered in runs, after the line that met them; the numbers
// must still follow the first-met order, and no string may be numbered after
// the bytes it was cut from have been reused: the read piece, the line that
// ran across two pieces, and the copy of a line without its carriage returns.
TEST(TextReader, NumbersFollowFirstMetOrderAcrossRunsPiecesAndCopiedLines) {
  std::string text = "XMLB r {\n";
  std::vector<std::string> order{"r"};
  // Models the numbering: a string takes the next place only when it is met for the first time.
  auto meet = [&](const std::string& s) {
    if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
  };
  // Mixes repeats with new strings: 7 group names and 13 values come round again, while each round
  // adds a new k, c and w string. With "r" and "ab" that makes 472 distinct strings.
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(i);
    const std::string group = "g" + std::to_string(i % 7);
    const std::string value = "v" + std::to_string(i % 13);
    text += "   " + group + " {\n   k" + n + " = " + value + " ;\n   a\rb = c" + n + " ;\n   }\n";
    // These calls must follow the order in which the line's strings are read: group, key, value.
    // The key written as "a\rb" is met as "ab", since the carriage return is dropped before
    // cutting.
    meet(group), meet("k" + n), meet(value), meet("ab"), meet("c" + n);
    // After a child group: numbered at once, behind any strings still waiting.
    text += "k" + n + " = w" + n + "\r ;\n";
    // This k string was already met as the child's key, so only the w string is new here.
    meet("k" + n), meet("w" + n);
  }
  text += "}\n";
  std::string expected;
  for (const std::string& s : order) expected += s + ",";

  for (std::size_t step : {std::size_t{1}, std::size_t{5}, std::size_t{64}, text.size()}) {
    TextTree tree;
    detail::TextSourceReader reader(tree);
    std::string piece;
    for (std::size_t at = 0; at < text.size(); at += step) {
      piece.assign(text, at, step);
      ASSERT_FALSE(reader.read(piece));
      piece.assign(piece.size(), '#');
    }
    ASSERT_FALSE(reader.finish());
    std::string strings;
    for (std::uint32_t id = 0; id < tree.strings.size(); ++id) {
      strings += std::string(tree.strings.at(id)) + ",";
    }
    EXPECT_EQ(strings, expected) << "pieces of " << step;
    // The list above checks the numbers; this checks that groups and attributes refer to the right
    // ones, against a read of the whole text.
    EXPECT_EQ(testing::dumpTree(tree), readTree(text)) << "pieces of " << step;
  }
}

// The expected size only sizes the string index: true, unknown, far too
// small or far too large, the numbers come out the same, past the size where
// the index outgrows the cache and grows at once to what the text asks for.
TEST(TextReader, NumbersDoNotDependOnTheExpectedSize) {
  std::string text = "XMLB r {\n";
  for (int i = 0; i < 100000; ++i) {
    // 7 and 60001 share no factor, so i * 7 % 60001 takes all 60,001 values within the first
    // 60,001 rounds before it repeats.
    text += "   g" + std::to_string(i % 5000) + " {\n   k" + std::to_string(i) + " = v" +
            std::to_string(i * 7 % 60001) + " ;\n   }\n";
  }
  text += "}\n";
  auto numbered = [&text](std::uint64_t expected) {
    TextTree tree;
    detail::TextSourceReader reader(tree);
    // Given before the first read, while no string has been numbered yet.
    reader.expectBytes(expected);
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      if (reader.read(std::string_view(text).substr(at, kPiece))) return std::string("fault");
    }
    if (reader.finish()) return std::string("fault");
    // The count goes in front, up to the colon, so that the caller can check it without reading
    // the tree again.
    std::string strings = std::to_string(tree.strings.size()) + ":";
    for (std::uint32_t id = 0; id < tree.strings.size(); ++id) {
      strings += std::string(tree.strings.at(id)) + ",";
    }
    return strings + testing::dumpTree(tree);
  };
  const std::string unknown = numbered(0);
  // 1 + 5,000 + 100,000 + 60,001 strings: past the 131,072 the cache holds.
  ASSERT_EQ(unknown.substr(0, unknown.find(':')), "165002");
  for (std::uint64_t expected :
       {std::uint64_t{text.size()}, std::uint64_t{1000}, std::uint64_t{text.size()} * 50}) {
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure, and
    // they run to megabytes.
    EXPECT_TRUE(numbered(expected) == unknown) << "expecting " << expected << " bytes";
  }
}

TEST(TextReader, SplitFirstWordAndChildGroupName) {
  std::string_view text = "XMLB config {";
  EXPECT_EQ(detail::splitFirstWord(text), "XMLB");
  // The view passed in is moved past the word and the one space behind it. A second space would
  // stay, which is why "XMLB  config {" has an empty root name.
  EXPECT_EQ(text, "config {");
  std::string_view noSpace = "alone";
  EXPECT_EQ(detail::splitFirstWord(noSpace), "alone");
  // Without a space the view is not moved, so asking again gives the same word; a loop waiting for
  // an empty view would not end.
  EXPECT_EQ(noSpace, "alone");

  // Level 2 takes 2 * 3 = 6 bytes off the front, and " {" goes from the end.
  EXPECT_EQ(detail::childGroupName("      name {", 2), "name");
  EXPECT_EQ(detail::childGroupName("   x", 1), "x");  // fewer than 2 left: nothing cut at the end
}

TEST(TextReader, ManyAttributesInterleavedWithChildrenStayInOrder) {
  // Every attribute of the root comes after a child with attributes of its
  // own, so the root's run is moved once, at its close.
  std::string text = "XMLB r {\n";
  std::string expected = R"("r" [)";
  // Kept apart from the attributes because the picture lists all of the root's attributes first,
  // although the text alternates between the two.
  std::string children;
  for (int i = 0; i < 2000; ++i) {
    text += "   c {\n   x = " + std::to_string(i) + " ;\n   }\nk = " + std::to_string(i) + " ;\n";
    // The separating space goes before each attribute but the first. In the children's string each
    // child brings its own leading space, so the final join adds none.
    expected += (i ? " " : "") + std::string(R"("k"=")") + std::to_string(i) + "\"";
    children += R"( "c" ["x"=")" + std::to_string(i) + "\"]";
  }
  text += "}\n";
  EXPECT_EQ(readTree(text), expected + "] {" + children + " }");
}

}  // namespace
}  // namespace vell
