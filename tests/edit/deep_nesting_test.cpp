// A text nested far deeper than its indentation shows: the warnings of lint
// and check cost a fixed multiple of the text (the mended lines keep their
// indentation as a count), and format refuses rather than write a text that
// grows with the square of the nesting. Each warning cost a line of 3 spaces
// a level, which made 1.7 GB of a 180 KB text.
#include <gtest/gtest.h>

#include <string>

#include "heap_count.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

// Groups `depth` deep, none indented: "g {" on lines 2 to depth + 1.
std::string unindented(std::size_t depth) {
  std::string text = "XMLB r {\n";
  for (std::size_t i = 0; i < depth; ++i) text += "g {\n";
  for (std::size_t i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

// Every byte a list of warnings holds for its messages and mended lines.
std::size_t heldBytes(const std::vector<Warning>& warnings) {
  std::size_t bytes = 0;
  for (const Warning& w : warnings) bytes += w.message.size() + w.replacement.content.size();
  return bytes;
}

constexpr std::size_t kDepth = 30000;
// The warnings of a line of 4 bytes: a message of about 120 bytes and the
// list's own entry of about 100, twice over while the list grows.
constexpr std::size_t kPerInputByte = 160;

TEST(DeepNesting, LintCostsAFixedMultipleOfTheText) {
  const std::string text = unindented(kDepth);
  const std::size_t before = testing::heapCount.liveBytes;
  testing::heapCount.peakBytes = before;
  const Result<std::vector<Warning>> warnings = lint(text);
  const std::size_t peak = testing::heapCount.peakBytes - before;
  ASSERT_TRUE(warnings);
  // Every opening line, from line 2.
  ASSERT_EQ(warnings->size(), kDepth);
  EXPECT_LT(heldBytes(*warnings), 40 * text.size());
  if (testing::kHeapCounted) {
    EXPECT_LT(peak, kPerInputByte * text.size());
  }
}

TEST(DeepNesting, CheckCostsAFixedMultipleOfTheText) {
  const std::string text = unindented(kDepth);
  const std::size_t before = testing::heapCount.liveBytes;
  testing::heapCount.peakBytes = before;
  const Result<Findings> found = check(text);
  const std::size_t peak = testing::heapCount.peakBytes - before;
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->fault);
  EXPECT_EQ(found->fault->kind(), FaultKind::indentation);
  EXPECT_LT(heldBytes(found->warnings), 40 * text.size());
  if (testing::kHeapCounted) {
    EXPECT_LT(peak, kPerInputByte * text.size());
  }
}

TEST(DeepNesting, AMendedLineIsWrittenOutWholeOnlyWhenAsked) {
  const Result<std::vector<Warning>> warnings = lint(unindented(kDepth));
  ASSERT_TRUE(warnings);
  struct Case {
    std::uint64_t line;
    std::string message;
  };
  const Case cases[] = {
      // Within the indentation a message writes out, the words stay as they were.
      {3,
       "not indented where this level takes 6: compiling stops at this line; write \"      g {\""},
      {17,
       "not indented where this level takes 48: compiling stops at this line; write "
       "\"                                                g {\""},
      {18,
       "not indented where this level takes 51: compiling stops at this line; write \"g {\" "
       "indented 3 x 17 spaces"},
      {kDepth + 1,
       "not indented where this level takes 90000: compiling stops at this line; "
       "write \"g {\" indented 3 x 30000 spaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Warning& w = (*warnings)[c.line - 2];
    ASSERT_EQ(w.line, c.line);
    EXPECT_EQ(w.kind, WarningKind::indentation);
    EXPECT_EQ(w.message, c.message);
    const std::uint64_t depth = c.line - 1;
    EXPECT_EQ(w.replacement.indent, 3 * depth);
    EXPECT_EQ(w.replacement.content, "g {");
    EXPECT_EQ(w.replacement.text(), std::string(3 * depth, ' ') + "g {");
  }
}

TEST(DeepNesting, FormatRefusesALineItWouldIndentFarPastItsLength) {
  const std::string text = unindented(kDepth);
  const std::size_t before = testing::heapCount.liveBytes;
  testing::heapCount.peakBytes = before;
  const Result<std::string> formatted = format(text);
  const std::size_t peak = testing::heapCount.peakBytes - before;
  ASSERT_FALSE(formatted);
  // Line 103 opens the group 102 levels deep: 306 spaces, 303 more than
  // the 3 bytes of "g {".
  EXPECT_EQ(formatted.fault(),
            Fault::atLineWithReason(FaultKind::indentation, 103,
                                    "formatting would indent it 3 x 102 spaces, more than 300 "
                                    "beyond the line's own length: the text nests far deeper "
                                    "than its indentation shows"));
  // The groups open at once, as the bracket tracker follows them.
  if (testing::kHeapCounted) {
    EXPECT_LT(peak, 24 * text.size());
  }
}

TEST(DeepNesting, FormatIndentsUpTo300SpacesPastALinesLengthAndKeepsDeeperClosingLines) {
  // 101 levels: every opening line is indented, the deepest by 303 spaces,
  // 300 past the 3 bytes of "g {"; a closing line of 1 byte by 301 at most.
  std::string expected = "XMLB r {\n";
  for (std::size_t depth = 1; depth <= 101; ++depth) {
    expected += std::string(3 * depth, ' ') + "g {\n";
  }
  for (std::size_t depth = 101; depth >= 1; --depth) {
    expected += 3 * depth <= 301 ? std::string(3 * depth, ' ') + "}\n" : "}\n";
  }
  expected += "}\n";
  const Result<std::string> formatted = format(unindented(101));
  ASSERT_TRUE(formatted) << formatted.fault().message();
  EXPECT_TRUE(*formatted == expected);

  // Opening lines written right at 150 levels, closing lines not indented:
  // the reader ignores their indentation, and those format would indent
  // more than 300 spaces past their 1 byte stay as they are.
  std::string text = "XMLB r {\n";
  std::string mended = text;
  for (std::size_t depth = 1; depth <= 150; ++depth) {
    text += std::string(3 * depth, ' ') + "g {\n";
    mended += std::string(3 * depth, ' ') + "g {\n";
  }
  for (std::size_t depth = 150; depth >= 1; --depth) {
    text += "}\n";
    mended += 3 * depth <= 301 ? std::string(3 * depth, ' ') + "}\n" : "}\n";
  }
  text += "}\n";
  mended += "}\n";
  const Result<std::string> kept = format(text);
  ASSERT_TRUE(kept) << kept.fault().message();
  EXPECT_TRUE(*kept == mended);
  EXPECT_EQ(compile(*kept).value(), compile(text).value());

  // A line as long as its indentation compiles, however deep, and is
  // formatted: 303 bytes of "x" stand where 101 levels of indentation belong.
  std::string compiles = "XMLB r {\n";
  for (std::size_t depth = 1; depth <= 100; ++depth) {
    compiles += std::string(3 * depth, ' ') + "g {\n";
  }
  compiles += std::string(303, 'x') + "g {\n";
  for (std::size_t depth = 101; depth >= 1; --depth)
    compiles += std::string(3 * depth - 3, ' ') + "}\n";
  compiles += "}\n";
  ASSERT_TRUE(compile(compiles));
  const Result<std::string> longLine = format(compiles);
  ASSERT_TRUE(longLine) << longLine.fault().message();
  EXPECT_NE(longLine->find(std::string(303, ' ') + std::string(303, 'x') + "g {\n"),
            std::string::npos);
}

TEST(DeepNesting, AGroupLeftOpenDeepSaysItsIndentationAsACount) {
  std::string text = "XMLB r {\n";
  for (std::size_t depth = 1; depth <= 40; ++depth) text += std::string(3 * depth, ' ') + "g {\n";
  const Result<std::vector<Warning>> warnings = lint(text);
  ASSERT_TRUE(warnings);
  ASSERT_EQ(warnings->size(), 1u);
  EXPECT_EQ(warnings->front().kind, WarningKind::leftOpen);
  EXPECT_EQ(
      warnings->front().message,
      "group `g` opened on line 41 is never closed: add `}` indented 3 x 40 spaces at the end");
}

}  // namespace
}  // namespace vell
