// The slips of hand editing through vell::lint and vell::format: each gets
// its warning on its own line, and format writes the line it evidently means.
#include <gtest/gtest.h>

#include <string>

#include "slips.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

using testing::kRootSlips;
using testing::kSlips;
using testing::slipText;

TEST(Lint, EachSlipIsOneWarningOnItsLine) {
  for (const testing::Slip& slip : kSlips) {
    SCOPED_TRACE(std::string("line: \"") + slip.line + "\"");
    const Result<std::vector<Warning>> warnings = lint(slipText(slip.line, slip.opens));
    ASSERT_TRUE(warnings);
    if (!slip.kind) {
      // GoogleTest evaluates the streamed message only when the expectation fails, so `front()` is
      // not called on an empty list here.
      EXPECT_TRUE(warnings->empty()) << warnings->front().message;
      continue;
    }
    ASSERT_EQ(warnings->size(), 1u);
    const Warning& warning = warnings->front();
    EXPECT_EQ(warning.kind, *slip.kind) << warning.message;
    EXPECT_EQ(warning.line, 3u);
    EXPECT_GE(warning.column, 1u);
    // Columns count from 1 and may point just behind the last byte: a line of 10 bytes such as
    // "volume=80;" allows 1 to 11.
    EXPECT_LE(warning.column, std::string(slip.line).size() + 1);
    EXPECT_FALSE(warning.message.empty());
  }
}

TEST(Lint, AWarningFormatMendsCarriesTheLineFormatWrites) {
  for (const testing::Slip& slip : kSlips) {
    if (!slip.kind) continue;
    SCOPED_TRACE(std::string("line: \"") + slip.line + "\"");
    const Result<std::vector<Warning>> warnings = lint(slipText(slip.line, slip.opens));
    ASSERT_TRUE(warnings);
    ASSERT_EQ(warnings->size(), 1u);
    // Ties lint to format: for a kind format mends, the replacement is the full line with its
    // indentation; for the other kinds it has to be empty, so that a caller is not offered a line
    // format would not write.
    EXPECT_EQ(warnings->front().replacement.text(), formatMends(*slip.kind) ? slip.formatted : "");
  }
}

TEST(Format, ClosingLinesAreIndentedLikeTheirGroupsAndTheDataStays) {
  struct Case {
    const char* text;
    const char* formatted;
  };
  // In the second case the braces stand at 9, 2 and 3 spaces and close `b`, `a` and the root, so
  // they move to 6, 3 and 0. The third loses its tab and the blanks behind the brace but keeps its
  // CR LF.
  const Case cases[] = {
      {"XMLB r {\n   a {\n   x = 1 ;\n}\n\n}\n", "XMLB r {\n   a {\n   x = 1 ;\n   }\n\n}\n"},
      {"XMLB r {\n   a {\n      b {\n         }\n  }\n   }\n",
       "XMLB r {\n   a {\n      b {\n      }\n   }\n}\n"},
      {"XMLB r {\r\n   a {\r\n\t}  \r\n}\r\n", "XMLB r {\r\n   a {\r\n   }\r\n}\r\n"},
      // Text beside the brace is warned about and left as it is.
      {"XMLB r {\n   a {\n} x\n}\n", "XMLB r {\n   a {\n} x\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::string> formatted = format(c.text);
    ASSERT_TRUE(formatted) << formatted.fault().message();
    EXPECT_EQ(*formatted, c.formatted);
    // Moving a closing line must not alter the binary, so both texts have to compile to the same
    // bytes.
    EXPECT_EQ(compile(*formatted).value(), compile(c.text).value());
  }
}

TEST(Format, EachSlipIsMendedAsMeantAndOnlyTheFirstThreeKindsChange) {
  for (const testing::Slip& slip : kSlips) {
    SCOPED_TRACE(std::string("line: \"") + slip.line + "\"");
    const Result<std::string> formatted = format(slipText(slip.line, slip.opens));
    ASSERT_TRUE(formatted) << formatted.fault().message();
    EXPECT_EQ(*formatted, slipText(slip.formatted, slip.opens));
    // The line may change exactly when its kind is one format mends. The `&&` tests for a kind
    // first, so a slip without one is not dereferenced and counts as unchanged.
    EXPECT_EQ(std::string(slip.line) != slip.formatted, slip.kind && formatMends(*slip.kind));
    // What format writes is what compiling the meant line gives, and reads
    // back without a warning of the kinds it mends.
    const Result<std::vector<Warning>> after = lint(*formatted);
    ASSERT_TRUE(after);
    for (const Warning& warning : *after) EXPECT_FALSE(formatMends(warning.kind)) << warning.message;
  }
}

TEST(Lint, FirstLineSlips) {
  for (const testing::RootSlip& slip : kRootSlips) {
    SCOPED_TRACE(slip.line);
    const Result<std::vector<Warning>> warnings = lint(std::string(slip.line) + "\n}\n");
    ASSERT_TRUE(warnings);
    if (!slip.kind) {
      EXPECT_TRUE(warnings->empty());
      continue;
    }
    ASSERT_EQ(warnings->size(), 1u);
    EXPECT_EQ(warnings->front().kind, *slip.kind);
    EXPECT_EQ(warnings->front().line, 1u);
    EXPECT_EQ(warnings->front().column, slip.column);
  }
}

TEST(Lint, MessagesSayWhatIsReadAndWhatToWrite) {
  struct Case {
    const char* line;
    int opens;
    const char* said;
  };
  // The readings follow from fixed widths: one byte is dropped before "=", one after it and two at
  // the end. "volume=80;" thus leaves "volum" and nothing, and "volume = 80 ; " leaves "80 ". A
  // group in the root takes 3 spaces, so with only 2 the "m" of "music" is lost; the root's
  // attributes take none.
  const Case cases[] = {
      {"  music {", 1, "the name is read as \"usic\"; write \"   music {\""},
      {"\tmusic {", 1, "indented with a tab"},
      {"volume=80;", 0, "the key is read as \"volum\" and the value as \"\"; write \"volume = 80 ;\""},
      {"volume = 80 ; ", 0, "the value as \"80 \"; write \"volume = 80 ;\""},
      {"    volume = 80 ;", 0, "indented 4 spaces where this level takes none"},
      {"label = done} ;", -1, "closes the group opened on line 1"},
  };
  for (const Case& c : cases) {
    const Result<std::vector<Warning>> warnings = lint(slipText(c.line, c.opens));
    ASSERT_TRUE(warnings && warnings->size() == 1) << c.line;
    // `said` is only a fragment, so the rest of the message can be reworded without touching this
    // table.
    EXPECT_NE(warnings->front().message.find(c.said), std::string::npos)
        << warnings->front().message;
  }
}

TEST(Lint, LinesAfterAFaultAreStillLookedAt) {
  // The attribute's "=" is its last character, which compiling refuses; the
  // slip two lines further is still named.
  const Result<std::vector<Warning>> warnings =
      lint("XMLB game {\nvolume =\nsize = 1 ;\n  music {\n   }\n}\n");
  // Lint succeeds although the text would not compile: a line's fault becomes a warning, not a
  // failed result.
  ASSERT_TRUE(warnings);
  ASSERT_EQ(warnings->size(), 2u);
  EXPECT_EQ((*warnings)[0].line, 2u);
  EXPECT_EQ((*warnings)[1].line, 4u);
  EXPECT_EQ((*warnings)[1].kind, WarningKind::indentation);
}

TEST(Format, KeepsEveryOtherByteAndWritesTheFirstLinesLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::string formatted;
  };
  // Only a mended line takes the first line's line end; untouched lines keep their own, even when
  // the text mixes both. Bytes from 0x1A on are copied unread, so "  b=2" stays unmended there.
  // The space after `\x1a` also ends the escape, which would swallow a following hex digit.
  const Case cases[] = {
      {"CR LF from the first line", "XMLB g {\r\na=1 ;\n\r\nnote\r\n}", "XMLB g {\r\na = 1 ;\r\n\r\nnote\r\n}"},
      {"LF from the first line", "XMLB g {\na=1 ;\r\n}\r\n", "XMLB g {\na = 1 ;\n}\r\n"},
      {"a mended last line without line end", "XMLB g {\nb=2\n}", "XMLB g {\nb = 2 ;\n}"},
      {"carriage returns inside a line", "XMLB g {\na\r=\r1 ;\n}\n", "XMLB g {\na = 1 ;\n}\n"},
      {"what follows 0x1A", "XMLB g {\na=1 ;\n}\n\x1a  b=2\n", "XMLB g {\na = 1 ;\n}\n\x1a  b=2\n"},
      {"only carriage returns after the last line", "XMLB g {\na=1 ;\n}\n\r\r", "XMLB g {\na = 1 ;\n}\n\r\r"},
  };
  for (const Case& c : cases) {
    const Result<std::string> formatted = format(c.text);
    ASSERT_TRUE(formatted) << c.name;
    EXPECT_EQ(*formatted, c.formatted) << c.name;
  }
}

TEST(Format, RefusesWhatCompilingRefusesForItsStructure) {
  struct Case {
    const char* text;
    FaultKind kind;
    std::uint64_t line;
    const char* reason = "";
  };
  const Case cases[] = {
      {"", FaultKind::textBlank, 0},
      {"\r\r", FaultKind::textBlank, 0},
      {"XMLB game\n{\n}\n", FaultKind::firstLine, 1},
      {"XMLB game {\n   music {\n   }\n", FaultKind::bracketCount, 1},
      {"XMLB game {\n}\n}\n", FaultKind::bracketCount, 3,
       "the root group closed at line 2; this closing line has no group to close"},
      {"XMLB game {\n}\na=1\n", FaultKind::bracketCount, 3,
       "the root group closed at line 2; this line is outside it"},
      {"XMLB game {\n   a {\n   x = 1 ;\n   b {\n   }\n}\n", FaultKind::bracketCount, 2},
  };
  for (const Case& c : cases) {
    const Result<std::string> formatted = format(c.text);
    ASSERT_FALSE(formatted) << c.text;
    EXPECT_EQ(formatted.fault(), Fault::atLineWithReason(c.kind, c.line, c.reason)) << c.text;
    // The same fault as compiling gives.
    const Result<std::string> compiled = compile(c.text);
    ASSERT_FALSE(compiled);
    EXPECT_EQ(compiled.fault(), formatted.fault()) << c.text;
  }
}

TEST(Format, MendsLinesCompilingRefuses) {
  // Too short for its indentation, and an "=" as the last character.
  const Result<std::string> formatted = format("XMLB g {\n   a {\n b = 1 ;\nc =\n   }\n}\n");
  ASSERT_TRUE(formatted);
  // The empty value of `c` keeps the blank after "=" and the one before ";", hence two spaces in a
  // row.
  EXPECT_EQ(*formatted, "XMLB g {\n   a {\n   b = 1 ;\n   c =  ;\n   }\n}\n");
  EXPECT_TRUE(compile(*formatted));
}

}  // namespace
}  // namespace vell
