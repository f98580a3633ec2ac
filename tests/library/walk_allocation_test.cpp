// Reading an open document allocates nothing, and its ranges are what the
// standard's range algorithms take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>

#include "failing_allocator.hpp"
#include "file_contents.hpp"
#include "new_replaceable.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

static_assert(std::forward_iterator<GroupRange::iterator>);
static_assert(std::forward_iterator<ChildRange::iterator>);
static_assert(std::forward_iterator<AttributeRange::iterator>);
static_assert(std::ranges::forward_range<GroupRange> && std::ranges::sized_range<GroupRange>);
static_assert(std::ranges::forward_range<AttributeRange> &&
              std::ranges::sized_range<AttributeRange>);
// Its size() walks the children, so it does not claim to be a sized range.
static_assert(std::ranges::forward_range<ChildRange> && !std::ranges::sized_range<ChildRange>);
static_assert(std::ranges::borrowed_range<GroupRange> && std::ranges::borrowed_range<ChildRange> &&
              std::ranges::borrowed_range<AttributeRange>);

using vell::testing::readFile;

TEST(Walk, ReadingEveryGroupAllocatesNothing) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const Result<std::string> binary =
      compile(readFile(std::filesystem::path(VELL_EXAMPLES_DIR) / "config.txt"));
  ASSERT_TRUE(binary);
  const Result<Document> document = Document::open(*binary);
  ASSERT_TRUE(document);

  std::uint64_t groups = 0, depths = 0, attributes = 0, textBytes = 0, found = 0, children = 0;
  testing::failAllocation(std::numeric_limits<std::uint64_t>::max());
  for (const Group group : document->groups()) {
    ++groups;
    depths += group.depth();
    textBytes += group.name().size();
    for (const Attribute attribute : group.attributes()) {
      ++attributes;
      textBytes += attribute.key.size() + attribute.value.size();
    }
    if (group.attribute("name")) ++found;
    children += group.children().size() + group.children("enemy").size();
    if (group.child("stats")) ++found;
    if (group.find("player/stats")) ++found;
    children += group.subtree().size();
  }
  const std::uint64_t allocations = testing::stopFailing();
  EXPECT_EQ(allocations, 0u);
  // The walk read what the example holds: 13 groups, 30 attributes, 4
  // groups at depth 1 and 8 at depth 2.
  EXPECT_EQ(groups, 13u);
  EXPECT_EQ(attributes, 30u);
  EXPECT_EQ(depths, 4u + 2u * 8u);
  EXPECT_GT(textBytes, 0u);
  EXPECT_GT(found, 0u);
  EXPECT_GT(children, groups);
}

TEST(Walk, RangesGoIntoRangeAlgorithms) {
  const Result<std::string> binary =
      compile(readFile(std::filesystem::path(VELL_EXAMPLES_DIR) / "config.txt"));
  ASSERT_TRUE(binary);
  const Result<Document> document = Document::open(*binary);
  ASSERT_TRUE(document);
  EXPECT_EQ(std::ranges::count_if(document->groups(),
                                  [](const Group& group) { return group.depth() == 2; }),
            8);
  // A range taken as a temporary gives an iterator that stays valid.
  const auto player = std::ranges::find_if(
      document->root().children(), [](const Group& group) { return group.name() == "player"; });
  ASSERT_NE(player, document->root().children().end());
  EXPECT_EQ((*player).attribute("class"), "ranger");
  EXPECT_EQ(std::ranges::distance(document->root().children("level")), 1);
}

}  // namespace
}  // namespace vell
