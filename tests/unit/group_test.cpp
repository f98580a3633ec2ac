/*
 * Checks that a tree of groups can be copied, moved and freed as a whole. Copies must share
 * nothing with their source, assignment must work when the source lies inside the target, and very
 * deep chains must not use up the call stack.
 */
#include "shared/group.hpp"

#include <gtest/gtest.h>

#include "tree_dump.hpp"

namespace vell {
namespace {

Group sampleTree() {
  Group root;
  root.name = "r";
  root.addAttribute("k", "v");
  root.keyOffsets = {1};
  root.valueOffsets = {2};
  root.nameOffset = 7;
  Group& a = root.addChild();
  a.name = "a";
  a.depth = 1;
  // "x" is added before the root gets "b", because a growing child list may move `a` and leave
  // this reference dangling.
  a.addChild().name = "x";
  root.addChild().name = "b";
  return root;
}

TEST(Group, CopyIsDeepAndIndependent) {
  Group original = sampleTree();
  Group copy = original;
  original.children[0].children[0].name = "changed";
  original.children.pop_back();
  EXPECT_EQ(testing::dumpTree(copy), R"("r" ["k"="v"] { "a" { "x" } "b" })");
  EXPECT_EQ(copy.keyOffsets, std::vector<std::uint32_t>{1});
  EXPECT_EQ(copy.valueOffsets, std::vector<std::uint32_t>{2});
  EXPECT_EQ(copy.nameOffset, 7u);
  EXPECT_EQ(copy.children[0].depth, 1);
}

TEST(Group, AssigningFromItsOwnSubtreeKeepsTheSubtree) {
  Group root = sampleTree();
  // The source is owned by the target, so its contents must be secured before the old children are
  // freed.
  root = root.children[0];
  EXPECT_EQ(testing::dumpTree(root), R"("a" { "x" })");
  Group moved = std::move(root.children[0]);
  root = std::move(moved);
  EXPECT_EQ(testing::dumpTree(root), R"("x")");
}

TEST(Group, DeepChainsCopyAndFreeWithoutRecursion) {
  // Far deeper than a recursive destructor could go on a default stack.
  constexpr int kDepth = 300000;
  Group root;
  Group* last = &root;
  // Each pointer stays valid, since its parent gets no further child.
  for (int i = 0; i < kDepth; ++i) last = &last->addChild();
  last->name = "bottom";
  Group copy = root;
  const Group* walk = &copy;
  int depth = 0;
  while (!walk->children.empty()) {
    walk = &walk->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(walk->name, "bottom");
}

}  // namespace
}  // namespace vell
