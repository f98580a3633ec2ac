#include "compile/text_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell {
namespace {

TEST(TextStore, KeepsEachDistinctTextOnceWithIdsInFirstKeptOrder) {
  // Empty, letter case, prefixes, and one text long enough for a block of its
  // own.
  const std::string longText(200000, 'x');
  const std::vector<std::string> texts{"key",    "", "Key", "ke", "key ",
                                       longText, "", "key", "ke", longText};
  const std::vector<std::uint32_t> expectedIds{0, 1, 2, 3, 4, 5, 1, 0, 3, 5};

  TextStore store;
  std::vector<std::string_view> kept;
  for (std::string text : texts) {
    kept.push_back(store.keep(text));
    text.assign(text.size(),
                '#');  // the store holds copies, not views of the caller's text
  }
  EXPECT_EQ(store.size(), 6u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(kept[i], texts[i]) << i;
    EXPECT_EQ(TextStore::idOf(kept[i]), expectedIds[i]) << i;
  }
  // Equal texts come back as the very same view.
  EXPECT_EQ(kept[7].data(), kept[0].data());
  EXPECT_EQ(kept[6].data(), kept[1].data());
  EXPECT_EQ(kept[9].data(), kept[5].data());
}

TEST(TextStore, ManyTextsStayIntactAcrossIndexGrowthNewBlocksAndForgettingTheIndex) {
  TextStore store;
  std::vector<std::string_view> kept;
  for (int i = 0; i < 50000; ++i) kept.push_back(store.keep("text number " + std::to_string(i)));
  EXPECT_EQ(store.size(), 50000u);
  for (int i = 0; i < 50000; ++i) {
    ASSERT_EQ(kept[i], "text number " + std::to_string(i));
    ASSERT_EQ(TextStore::idOf(kept[i]), std::uint32_t(i));
    ASSERT_EQ(store.keep("text number " + std::to_string(i)).data(), kept[i].data());
  }

  // Without the index the strings and their ids are all still there.
  store.forgetIndex();
  EXPECT_EQ(store.size(), 50000u);
  for (int i = 0; i < 50000; ++i) {
    ASSERT_EQ(kept[i], "text number " + std::to_string(i));
    ASSERT_EQ(TextStore::idOf(kept[i]), std::uint32_t(i));
  }
}

}  // namespace
}  // namespace vell
