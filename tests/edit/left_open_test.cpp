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
      {"a surplus closing line", "XMLB r {\n   a {\n   }\n}\n}\n", 5},
      {"a group after the root has closed", "XMLB r {\n}\n   a {\n   }\n", 3},
  };
  for (const Case& c : cases) {
    const Result<std::string> compiled = compile(c.text);
    ASSERT_FALSE(compiled) << c.name;
    EXPECT_EQ(compiled.fault(), Fault(FaultKind::bracketCount, c.line)) << c.name;
    // The message the console programs print carries no line, and is the same.
    EXPECT_EQ(compiled.fault().message(),
              "Error: Number of opening barckets does not match number of closing brackets");
  }
}

}  // namespace
}  // namespace vell
