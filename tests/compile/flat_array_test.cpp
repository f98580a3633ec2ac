#include "memory/flat_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vell {
namespace {

using detail::FlatArray;
using detail::GrowableRegion;
using detail::PageUse;

// A region grows from the allocator's memory, to whole pages, then by moving
// those pages: each step keeps every byte and reads the new ones as zero.
TEST(GrowableRegion, KeepsItsBytesAndZeroesTheNewOnesAtEveryStep) {
  GrowableRegion region;
  std::size_t filled = 0;
  for (std::size_t bytes : {std::size_t{100}, std::size_t{4096}, GrowableRegion::kPagedBytes - 1,
                            GrowableRegion::kPagedBytes * 3, GrowableRegion::kPagedBytes * 8}) {
    region.growTo(bytes);
    ASSERT_EQ(region.bytes(), bytes);
    const auto* data = static_cast<const unsigned char*>(region.data());
    for (std::size_t i = 0; i < filled; ++i)
      ASSERT_EQ(data[i], (i * 31 + 7) & 0xFF) << "byte " << i << " of " << bytes;
    for (std::size_t i = filled; i < bytes; ++i)
      ASSERT_EQ(data[i], 0) << "byte " << i << " of " << bytes;
    auto* writable = static_cast<unsigned char*>(region.data());
    for (std::size_t i = filled; i < bytes; ++i)
      writable[i] = static_cast<unsigned char>((i * 31 + 7) & 0xFF);
    filled = bytes;
  }
  region.release();
  EXPECT_EQ(region.bytes(), 0u);
  EXPECT_EQ(region.data(), nullptr);
}

TEST(FlatArray, PushBackAcrossThePagedSizesKeepsEveryValue) {
  FlatArray<std::uint64_t> values;
  constexpr std::uint64_t kCount = 3 * GrowableRegion::kPagedBytes / sizeof(std::uint64_t) + 5;
  for (std::uint64_t i = 0; i < kCount; ++i) values.push_back(i * 0x9E3779B97F4A7C15ull);
  ASSERT_EQ(values.size(), kCount);
  for (std::uint64_t i = 0; i < kCount; ++i) ASSERT_EQ(values[i], i * 0x9E3779B97F4A7C15ull) << i;

  FlatArray<std::uint64_t> moved = std::move(values);
  EXPECT_EQ(moved.size(), kCount);
  EXPECT_EQ(moved.back(), (kCount - 1) * 0x9E3779B97F4A7C15ull);
  EXPECT_TRUE(values.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
}

TEST(FlatArray, ResizedElementsAreZeroEvenWhereOldValuesLay) {
  // Small and paged, filled in order and probed at random: the old values
  // are cleared, the room grown past them reads as zero.
  constexpr std::size_t kPagedWords = GrowableRegion::kPagedBytes / sizeof(std::uint32_t);
  for (const PageUse use : {PageUse::inOrder, PageUse::atRandom}) {
    for (const std::size_t before : {std::size_t{1000}, 2 * kPagedWords + 3}) {
      FlatArray<std::uint32_t> words(use);
      words.assign(before, 0xFFFFFFFFu);
      words.clear();
      words.resizeZeroed(2 * before);
      for (std::uint32_t word : words) ASSERT_EQ(word, 0u) << before;
    }
  }

  // Values appended and room extended after zeroed elements.
  FlatArray<std::uint32_t> words;
  words.resizeZeroed(2000);
  const std::uint32_t more[] = {1, 2, 3};
  words.append(more, more + 3);
  ASSERT_EQ(words.size(), 2003u);
  EXPECT_EQ(words[2000], 1u);
  EXPECT_EQ(words[2002], 3u);

  std::uint32_t* added = words.extend(2);
  added[0] = 4;
  added[1] = 5;
  ASSERT_EQ(words.size(), 2005u);
  EXPECT_EQ(words[2002], 3u);
  EXPECT_EQ(words[2004], 5u);
}

}  // namespace
}  // namespace vell
