// A group left without its closing line: the bracket fault names the group
// the indentation shows was left open, where it shows one.
#include <gtest/gtest.h>

#include "vell/vell.hpp"

namespace vell {
namespace {

TEST(LeftOpen, TheBracketFaultNamesTheGroupTheIndentationShows) {
  struct Case {
    const char* name;
    const char* text;
    std::uint64_t line;
    const char* reason = "";  // after the root has closed: the line that closed it
  };
  const Case cases[] = {
      {"an opening line at the indentation of an open group",
       "XMLB r {\n   a {\n   x = 1 ;\n   b {\n   }\n}\n", 2},
      {"a closing line less indented than the innermost group",
       "XMLB r {\n   a {\n      b {\n   }\n}\n", 3},
      {"the first line that shows it", "XMLB r {\n   a {\n      b {\n   }\n   c {\n   }\n}\n", 3},
      {"a group beside a sibling left open", "XMLB r {\n   a {\n   }\n   b {\n   c {\n   }\n}\n", 4},
      {"text with carriage returns", "XMLB r {\r\n   a {\r\n   b {\r\n   }\r\n}\r\n", 2},
      // Nothing shows it: the innermost group still open, as before.
      {"only the root left open", "XMLB r {\n   a {\n   }\n", 1},
      {"indented as if closed", "XMLB r {\n   a {\n      b {\n      }\n   }\n", 1},
      // Other bracket faults name their own lines.
      {"a surplus closing line", "XMLB r {\n   a {\n   }\n}\n}\n", 5,
       "the root group closed at line 4; this closing line has no group to close"},
      {"a group after the root has closed", "XMLB r {\n}\n   a {\n   }\n", 3,
       "the root group closed at line 2; this line is outside it"},
      {"an attribute after a closing line too many", "XMLB r {\n   a {\n   }\n   }\n   x = 1\n}\n",
       5, "the root group closed at line 4; this line is outside it"},
  };
  for (const Case& c : cases) {
    const Result<std::string> compiled = compile(c.text);
    ASSERT_FALSE(compiled) << c.name;
    EXPECT_EQ(compiled.fault(), Fault::atLineWithReason(FaultKind::bracketCount, c.line, c.reason))
        << c.name;
    // Checking the text gives the very same fault.
    const Result<Findings> found = check(c.text);
    ASSERT_TRUE(found && found->fault) << c.name;
    EXPECT_EQ(*found->fault, compiled.fault()) << c.name;
    // The message the console programs print carries no line, and is the same.
    EXPECT_EQ(compiled.fault().message(),
              "Error: Number of opening barckets does not match number of closing brackets");
  }
}

TEST(LeftOpen, CheckSaysWhichGroupAndWhereItsClosingLineBelongs) {
  struct Case {
    const char* name;
    const char* text;
    std::uint64_t line;
    const char* message;
  };
  const Case cases[] = {
      {"shown by a sibling's opening line",
       "XMLB r {\n   a {\n   x = 1 ;\n   b {\n   }\n}\n", 2,
       "group `a` opened on line 2 is never closed: add `   }` before line 4"},
      {"shown by a closing line less indented",
       "XMLB r {\n   a {\n      orc {\n      hp=1 ;\n   }\n}\n", 3,
       "group `orc` opened on line 3 is never closed: add `      }` before line 5"},
      {"nothing shows it", "XMLB r {\n   a {\n   }\n", 1,
       "the root group `r` opened on line 1 is never closed: add `}` at the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Findings> found = check(c.text);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->fault);
    EXPECT_EQ(found->fault->line(), c.line);
    std::vector<const Warning*> open;
    for (const Warning& w : found->warnings) {
      if (w.kind == WarningKind::leftOpen) open.push_back(&w);
    }
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->line, c.line);
    EXPECT_EQ(open[0]->message, c.message);
    // Among the other warnings by line.
    for (std::size_t i = 1; i < found->warnings.size(); ++i) {
      EXPECT_LE(found->warnings[i - 1].line, found->warnings[i].line);
    }
  }
  // Other bracket faults are no group left open.
  for (const char* text : {"XMLB r {\n}\n}\n", "XMLB r {\n}\n   a {\n   }\n"}) {
    const Result<Findings> found = check(text);
    ASSERT_TRUE(found && found->fault);
    for (const Warning& w : found->warnings) EXPECT_NE(w.kind, WarningKind::leftOpen) << text;
  }
}

}  // namespace
}  // namespace vell
