// A tree given group by group gives the file that compiling the same tree's
// text gives, whatever order a group's attributes and children come in and
// whenever its name is given; calls out of order are refused as mistakes.

#include "vell/tree_builder.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace vell {
namespace {

std::string finished(TreeBuilder& tree) {
  std::string binary;
  StringSink sink(binary);
  const std::optional<Fault> fault = tree.finish(sink);
  EXPECT_FALSE(fault) << fault->message();
  return binary;
}

std::string compiled(std::string_view text) {
  Result<std::string> binary = compile(text);
  EXPECT_TRUE(binary) << binary.fault().message();
  return binary ? *binary : std::string();
}

TEST(TreeBuilder, GivesTheFileCompilingTheSameTreeGives) {
  // The root's attributes come after its first child, and a group is named
  // after its attributes: the file still holds each group's attributes as
  // one run, its strings in the pool in the order compiling places them.
  TreeBuilder tree;
  ASSERT_FALSE(tree.openGroup("game"));
  ASSERT_FALSE(tree.openGroup("window"));
  ASSERT_FALSE(tree.attribute("width", "800"));
  ASSERT_FALSE(tree.attribute("height", "600"));
  tree.closeGroup();
  ASSERT_FALSE(tree.attribute("title", "Vell Quest"));
  ASSERT_FALSE(tree.openGroup(""));
  ASSERT_FALSE(tree.attribute("hp", "800"));
  tree.renameGroup("enemy");
  EXPECT_EQ(tree.openGroups(), 2u);
  tree.closeGroup();
  EXPECT_FALSE(tree.complete());
  tree.closeGroup();
  EXPECT_TRUE(tree.complete());
  EXPECT_EQ(finished(tree), compiled("XMLB game {\n"
                                     "title = Vell Quest ;\n"
                                     "   window {\n"
                                     "   width = 800 ;\n"
                                     "   height = 600 ;\n"
                                     "   }\n"
                                     "   enemy {\n"
                                     "   hp = 800 ;\n"
                                     "   }\n"
                                     "}\n"));
}

TEST(TreeBuilder, CallsOutOfOrderAreMistakes) {
  TreeBuilder empty;
  std::string binary;
  StringSink sink(binary);
  EXPECT_THROW((void)empty.finish(sink), std::logic_error);
  EXPECT_THROW((void)empty.attribute("k", "v"), std::logic_error);
  EXPECT_THROW(empty.closeGroup(), std::logic_error);

  TreeBuilder open;
  ASSERT_FALSE(open.openGroup("root"));
  EXPECT_THROW((void)open.finish(sink), std::logic_error);
  EXPECT_THROW((void)open.attribute(std::string_view("k\0", 2), "v"), std::logic_error);
  open.closeGroup();
  EXPECT_THROW((void)open.openGroup("second root"), std::logic_error);
  EXPECT_TRUE(binary.empty());
}

}  // namespace
}  // namespace vell
