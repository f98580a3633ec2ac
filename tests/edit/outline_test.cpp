// The outline: each line as the reader takes it, the groups with the lines
// they span, slips included.
#include <gtest/gtest.h>

#include "vell/outline.hpp"

namespace vell {
namespace {

TEST(Outline, EachLineAsTheReaderTakesIt) {
  const char* text =
      "XMLB game {\n"       // 1
      "   music {\n"        // 2
      "  volume=80;\n"      // 3: two spaces short: key "olume"? no: "olum", value ""
      "   # a note\n"       // 4
      "   tempo = fast ;\n" // 5
      "   }\n"              // 6
      "\n"                  // 7
      "   orc {\n"          // 8: never closed
      "}\n";                // 9
  const Result<Outline> found = outline(text);
  ASSERT_TRUE(found);
  const Outline& o = *found;
  ASSERT_EQ(o.groups.size(), 3u);
  EXPECT_EQ(o.groups[0].name, "game");
  EXPECT_EQ(o.groups[0].closingLine, 0u);
  EXPECT_EQ(o.groups[1].name, "music");
  EXPECT_EQ(o.groups[1].line, 2u);
  EXPECT_EQ(o.groups[1].closingLine, 6u);
  EXPECT_EQ(o.groups[2].name, "orc");
  EXPECT_EQ(o.groups[2].closingLine, 9u);
  EXPECT_EQ(o.groups[2].parent, 0u);
  ASSERT_EQ(o.attributes.size(), 2u);
  EXPECT_EQ(o.attributes[0].key, "olum");
  EXPECT_EQ(o.attributes[0].value, "");
  EXPECT_EQ(o.attributes[1].key, "tempo");
  EXPECT_EQ(o.attributes[1].value, "fast");
  EXPECT_EQ(o.attributes[1].group, 1u);
  const LineRole roles[] = {LineRole::root,    LineRole::opening,   LineRole::attribute,
                            LineRole::note,    LineRole::attribute, LineRole::closing,
                            LineRole::ignored, LineRole::opening,   LineRole::closing};
  ASSERT_EQ(o.lines.size(), std::size(roles));
  for (std::size_t i = 0; i < std::size(roles); ++i) EXPECT_EQ(o.lines[i].role, roles[i]) << i + 1;
  EXPECT_EQ(o.lines[8].index, 2u);  // line 9 closes orc, not the root
  EXPECT_EQ(groupPath(o, 1), (std::vector<std::string>{"game", "music"}));
}

TEST(Outline, LinesCompilingStopsAtAreUnread) {
  struct Case {
    const char* text;
    std::size_t groups;
    std::size_t firstUnread;  // from 1
  };
  const Case cases[] = {
      {"{ r\n   a {\n   }\n", 0, 1},              // no place for the root's brace
      {"XMLB r {\n   a {\n      b {\n x=1\n", 3, 4},  // shorter than the indentation
      {"XMLB r {\n}\nk = v ;\n", 1, 3},              // an attribute with no group open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Outline> found = outline(c.text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->groups.size(), c.groups);
    ASSERT_GE(found->lines.size(), c.firstUnread);
    for (std::size_t i = 0; i < found->lines.size(); ++i) {
      EXPECT_EQ(found->lines[i].role == LineRole::unread, i + 1 >= c.firstUnread) << i + 1;
    }
  }
}

}  // namespace
}  // namespace vell
