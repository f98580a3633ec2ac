#include "compile/parted_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "compile/compile.hpp"
#include "compile/text_reader.hpp"
#include "tree_dump.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

using detail::TextTree;

using testing::describe;

// The binary file a tree is written as, or the fault's message.
std::string written(TextTree& tree) {
  std::string bytes;
  StringSink sink(bytes);
  if (auto fault = detail::writeCompiled(tree, sink)) return fault->message();
  return bytes;
}

struct PartedCase {
  const char* what;
  std::string text;
  bool joined;  // must be read in parts to the end, not again in one go
};

void PrintTo(const PartedCase& c, std::ostream* os) { *os << c.what; }

class PartedReading : public ::testing::TestWithParam<PartedCase> {};

// Every number of parts cuts the text at other lines; the tree, its string
// numbers and the file written must be those of one reader all the same.
TEST_P(PartedReading, GivesOneReadersTreeAndFile) {
  const std::string& text = GetParam().text;
  TextTree once;
  const std::optional<Fault> onceFault = detail::readTextSource(text, once);
  const std::string expected = describe(onceFault, once);
  const std::string expectedFile = onceFault ? "" : written(once);
  for (std::size_t parts = 2; parts <= 9; ++parts) {
    SCOPED_TRACE("parts: " + std::to_string(parts));
    TextTree tree;
    std::optional<Fault> fault;
    const bool joined = detail::readInParts(text, tree, parts, fault);
    if (GetParam().joined) {
      EXPECT_TRUE(joined);
    }
    if (!joined) {
      EXPECT_EQ(tree.groups.size(), 0u) << "left for one reader to fill";
      fault = detail::readTextSource(text, tree);
    }
    ASSERT_EQ(describe(fault, tree), expected);
    if (fault) continue;
    ASSERT_EQ(tree.strings.size(), once.strings.size());
    for (std::uint32_t id = 0; id < once.strings.size(); ++id) {
      EXPECT_EQ(tree.strings.at(id), once.strings.at(id)) << "string " << id;
    }
    EXPECT_EQ(written(tree), expectedFile);
  }
}

// Groups nested a few deep, each giving some attributes before its
// children and, every third one, some after them: parts start inside
// attribute runs, inside children, and between a group's children and its
// later attributes.
std::string nestedText(int groups) {
  std::string text = "XMLB root {\n";
  int depth = 1;
  for (int i = 0; i < groups; ++i) {
    const std::string indent(3 * std::size_t(depth), ' ');
    text += indent + "g" + std::to_string(i % 7) + " {\n";
    const std::string inner(3 * std::size_t(depth + 1), ' ');
    for (int a = 0; a < i % 4; ++a)
      text += inner + "k" + std::to_string(a) + " = v" + std::to_string(i) + " ;\n";
    if (i % 5 == 4 && depth < 6) {
      ++depth;  // the next group is a child
      continue;
    }
    text += indent + "}\n";
    if (i % 3 == 0) text += indent.substr(3) + "late = x" + std::to_string(i) + " ;\n";
    if (i % 11 == 10 && depth > 1) {
      --depth;
      text += std::string(3 * std::size_t(depth), ' ') + "}\n";
      text +=
          std::string(3 * std::size_t(depth) - 3, ' ') + "after = y" + std::to_string(i) + " ;\n";
    }
  }
  while (depth > 1) {
    --depth;
    text += std::string(3 * std::size_t(depth), ' ') + "}\n";
  }
  return text + "}\n";
}

// The shape of a run of lines, found line by line: each line's kind is
// that of the first of "{", "}" and "=" it holds.
detail::LineRunShape shapeLineByLine(std::string_view lines) {
  detail::LineRunShape shape;
  std::int64_t depth = 0;
  while (!lines.empty()) {
    const std::size_t feed = lines.find('\n');
    const std::string_view line = lines.substr(0, feed);
    lines.remove_prefix(feed + 1);
    ++shape.lines;
    const bool opens = line.find('{') != std::string_view::npos;
    const bool closes = line.find('}') != std::string_view::npos;
    if (opens || closes || line.find('=') != std::string_view::npos) {
      shape.lowest = std::min(shape.lowest, depth);
    }
    depth += opens ? 1 : closes ? -1 : 0;
  }
  shape.depthChange = depth;
  return shape;
}

// Lines of every length up to a few 64-byte blocks, the bytes that decide
// their kind anywhere in them, several in one line, lines running across
// blocks and empty ones: the shape found a block at a time is the one found
// line by line, from every 37th line on.
TEST(LineRunShape, BlocksGiveWhatLinesGive) {
  std::mt19937 random(7);
  const char bytes[] = {'a', 'a', 'a', ' ', '{', '}', '=', '\r'};
  std::string text;
  std::vector<std::size_t> lineStarts;
  for (int line = 0; line < 3000; ++line) {
    lineStarts.push_back(text.size());
    const std::size_t length = random() % (line % 10 == 0 ? 200 : 40);
    // Most lines hold none of the marking bytes, or one; some hold several.
    const unsigned marking = random() % 8;
    for (std::size_t i = 0; i < length; ++i) {
      text += marking < 6 ? bytes[random() % 4] : bytes[random() % 8];
    }
    if (marking < 4 && length > 0) text[text.size() - 1 - random() % length] = bytes[4 + marking];
    text += '\n';
  }
  for (std::size_t start = 0; start < lineStarts.size(); start += 37) {
    const std::string_view lines = std::string_view(text).substr(lineStarts[start]);
    const detail::LineRunShape expected = shapeLineByLine(lines);
    const detail::LineRunShape shape = detail::shapeOfLines(lines, false);
    EXPECT_TRUE(shape.plain);
    EXPECT_EQ(shape.lines, expected.lines) << "from line " << start;
    EXPECT_EQ(shape.depthChange, expected.depthChange) << "from line " << start;
    EXPECT_EQ(shape.lowest, expected.lowest) << "from line " << start;
  }
}

TEST(LineRunShape, WhatOnlyOneReaderTakesRightIsNotPlain) {
  const std::string longLine(150, 'a');
  const struct {
    const char* what;
    std::string lines;
    bool startsText;
    bool plain;
  } cases[] = {
      {"whole lines", longLine + "{\n}\n", false, true},
      {"no line feed after the last line", longLine + "\nk = v ;", false, false},
      {"a 0x1A byte in a later block", longLine + "\n" + longLine + "\x1A\n", false, false},
      {"a 0x1A byte on the text's first line", "XMLB r \x1A{\n" + longLine + "\n", true, false},
      {"a first line that opens the root", "XMLB r {\n" + longLine + "\n", true, true},
      {"a first line that opens nothing", "XMLB r\n{\n", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::shapeOfLines(c.lines, c.startsText).plain, c.plain) << c.what;
  }
}

// Lines longer than the blocks the shape of a part is found in, their
// braces and equals signs far from their starts.
std::string longLinesText() {
  std::string text = "XMLB root {\n";
  for (int i = 0; i < 60; ++i) {
    const std::string pad(std::size_t(40 + 7 * i % 90), 'p');
    text += "   " + pad + " {\n";
    text += "      " + pad + "k = v" + pad + " ;\n";
    text += "   " + pad + "}\n";
  }
  return text + "}\n";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PartedReading,
    ::testing::Values(
        PartedCase{"groups nested, attributes before and after children", nestedText(400), true},
        PartedCase{"lines longer than the blocks a shape is found in", longLinesText(), true},
        PartedCase{"the root's attributes only",
                   "XMLB r {\nk = a ;\nk = b ;\nq = a ;\nk = c ;\n}\n", true},
        PartedCase{"no line feed after the last line", "XMLB r {\n   a {\n   k = v ;\n   }\n}",
                   true},
        PartedCase{"carriage returns, inside lines too",
                   "XMLB r {\r\n   a {\r\n   k\r = v ;\r\n   }\r\n\r\nx = y ;\r\n}\r\n", true},
        PartedCase{"a later group closes the root and reopens",
                   "XMLB r {\nk = v ;\n}\n   a {\n   }\n", false},
        PartedCase{"a surplus closing line in a later part",
                   "XMLB r {\nk = v ;\nk = v ;\n}\n}\nk = v ;\n", false},
        PartedCase{"a group left open", "XMLB r {\n   a {\n   k = v ;\n   b = c ;\n   x = y ;\n",
                   false},
        PartedCase{"a value missing on a later line",
                   "XMLB r {\nk = v ;\nk = v ;\nk = v ;\nk =\n}\n", false},
        PartedCase{"a fault on the first lines", "XMLB r {\nk =\nk = v ;\nk = v ;\nk = v ;\n}\n",
                   false},
        PartedCase{"the end byte before the last part",
                   "XMLB r {\nk = v ;\n}\n\x1A   a {\nk = v ;\nk = v ;\nk = v ;\n", false},
        PartedCase{"the root line starts with its brace", "{ r\nk = v ;\nk = v ;\n}\n", false},
        PartedCase{"a carriage return before the root's brace", "XMLB r\r {\nk = v ;\nk = v ;\n}\n",
                   false},
        PartedCase{"one line", "XMLB r { }", false}));

TEST(PartedReading, OneThreadOrASmallTextIsOnePart) {
  const std::size_t huge = std::size_t{1} << 40;
  EXPECT_EQ(detail::partsWorthReading(huge, 1), 1u);
  EXPECT_LE(detail::partsWorthReading(huge, 2), 2u);
  if (detail::partedReadingFrom() > 0) {
    EXPECT_EQ(detail::partsWorthReading(detail::partedReadingFrom() - 1, 0), 1u);
  }
}

}  // namespace
}  // namespace vell
