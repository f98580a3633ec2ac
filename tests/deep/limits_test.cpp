// Sizes at the edge of 32-bit file offsets, computed with large numbers in
// memory rather than with 4 GiB files, and memory that a hostile file could
// make the reader set aside.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "decompile/binary_reader.hpp"
#include "deep_inputs.hpp"
#include "shared/group.hpp"
#include "shared/messages.hpp"
#include "stop_capture.hpp"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace vell {
namespace {

using testing::CaptureStops;
using testing::StopSignal;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

std::string damaged(std::string_view reason) {
  return std::string(msg::kDamagedPrefix) + std::string(reason) + ")";
}

TEST(Limits, FileSizeIsSummedIn64Bits) {
  struct Case {
    std::uint64_t records, pool, size;
  };
  for (const Case& c : {Case{16, 2, 26}, Case{k4GiB - 8 - 2, 1, k4GiB - 1},
                        Case{k4GiB - 8 - 2, 2, k4GiB}, Case{k4GiB, k4GiB, 2 * k4GiB + 8},
                        Case{std::uint64_t{1} << 40, 1, (std::uint64_t{1} << 40) + 9}}) {
    EXPECT_EQ(binaryFileSize(c.records, c.pool), c.size) << c.records << " + " << c.pool;
    EXPECT_EQ(binaryFileSize(c.records, c.pool) > kMaxBinaryFileSize, c.size > k4GiB - 1);
  }
}

TEST(Limits, RecordBytesAreCountedIn64Bits) {
  Group root;
  root.addAttribute("k", "v");
  root.addChild().addAttribute("k", "v");
  std::uint64_t total = k4GiB - 16;  // as if most of the tree had been counted already
  countRecordBytes(root, total);
  EXPECT_EQ(total, k4GiB - 16 + 48);
}

TEST(Limits, PoolPastFourGiBIsRefusedWhileInterning) {
  // A pool already near the limit: the next string either still fits or the
  // conversion stops before any offset wraps.
  struct Case {
    std::string_view name;
    bool fits;
  };
  for (const Case& c : {Case{"ab", true}, Case{"abc", false}}) {
    CaptureStops capture;
    StringPool pool;
    pool.nextOffset = k4GiB - 4;  // the next string starts at 0xFFFFFFFC
    Group root;
    root.name = c.name;
    if (c.fits) {
      buildStringPool(root, pool);
      EXPECT_EQ(root.nameOffset, 0xFFFFFFFCu);
      EXPECT_EQ(pool.nextOffset, k4GiB - 1);
    } else {
      try {
        buildStringPool(root, pool);
        ADD_FAILURE() << "a pool beyond 4 GiB was accepted";
      } catch (const StopSignal& stop) {
        EXPECT_STREQ(stop.what(), std::string(msg::kTooLarge).c_str());
      }
    }
  }
}

TEST(Limits, ChildListsNeverReserveMoreGroupsThanTheFileHasRecords) {
  // Many groups, one below the other, each of whose first child names the
  // same long sibling chain at the end of the record area as its next
  // sibling: counted ahead for every group, that chain would reserve
  // thousands of groups per group.
  constexpr std::uint32_t kChain = 2000;
  constexpr std::uint32_t kFar = 4096;
  const std::uint32_t records = 1 + kChain + kFar;
  const std::uint32_t poolStart = 8 + 16 * records;
  const std::uint32_t far = 8 + 16 * (1 + kChain);
  std::string binary;
  testing::appendWord(binary, 0x11B1);
  testing::appendWord(binary, 1);
  for (std::uint32_t word : {poolStart, testing::kNoLinkWord, 24u, 0u}) testing::appendWord(binary, word);
  for (std::uint32_t i = 0; i < kChain; ++i) {
    const std::uint32_t at = 24 + 16 * i;
    for (std::uint32_t word : {poolStart, far, i + 1 < kChain ? at + 16 : testing::kNoLinkWord, 0u}) {
      testing::appendWord(binary, word);
    }
  }
  for (std::uint32_t i = 0; i < kFar; ++i) {
    const std::uint32_t at = far + 16 * i;
    for (std::uint32_t word : {poolStart, i + 1 < kFar ? at + 16 : testing::kNoLinkWord,
                               testing::kNoLinkWord, 0u}) {
      testing::appendWord(binary, word);
    }
  }
  binary += "g";
  binary += '\0';

  CaptureStops capture;
  StringPool pool;
  readStringPool(binary, pool);
  Group root;
  readGroupRecords(binary, root, poolStart);

  std::uint64_t groups = 0;
  std::uint64_t reserved = 0;
  std::vector<const Group*> pending{&root};
  while (!pending.empty()) {
    const Group* group = pending.back();
    pending.pop_back();
    ++groups;
    reserved += group->children.capacity();
    for (const Group& child : group->children) pending.push_back(&child);
  }
  EXPECT_EQ(groups, records);
  // Growth may double a list and slots counted ahead add at most one per
  // record; reserving per group would come to millions here.
  EXPECT_LE(reserved, 3 * std::uint64_t(records));
}

TEST(Limits, RecordsReadIntoOneGroupGrowItsListsStepByStep) {
  // A root without links followed by many records, each with one pair: all
  // are read into the root. Reserving the exact new size for every record
  // would copy the root's lists whole each time, quadratic in the records.
  constexpr std::uint32_t kRecords = 20'000;
  const std::uint32_t poolStart = 8 + 24 * kRecords;
  std::string binary;
  testing::appendWord(binary, 0x11B1);
  testing::appendWord(binary, 1);
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    for (std::uint32_t word : {poolStart, testing::kNoLinkWord, testing::kNoLinkWord, 1u, i, i}) {
      testing::appendWord(binary, word);
    }
  }
  binary += "r";
  binary += '\0';

  CaptureStops capture;
  StringPool pool;
  readStringPool(binary, pool);
  Group root;
  const std::uint64_t before = testing::allocationsSoFar();
  readGroupRecords(binary, root, poolStart);
  const std::uint64_t allocations = testing::allocationsSoFar() - before;

  ASSERT_EQ(root.keyOffsets.size(), kRecords);
  EXPECT_EQ(root.keyOffsets.back(), kRecords - 1);
  EXPECT_TRUE(root.children.empty());
  EXPECT_LT(allocations, 200u) << "the root's lists were reallocated for every record";
}

TEST(Limits, PoolListsAreSizedOnce) {
  // A pool of many strings: its lists and index are each made once at their
  // final size, not grown and copied again and again as strings are found.
  constexpr std::uint32_t kStrings = 200'000;
  std::string binary;
  testing::appendWord(binary, 0x11B1);
  testing::appendWord(binary, 1);
  for (std::uint32_t word : {24u, testing::kNoLinkWord, testing::kNoLinkWord, 0u}) {
    testing::appendWord(binary, word);
  }
  for (std::uint32_t i = 0; i < kStrings; ++i) binary += std::string_view("s", 2);

  CaptureStops capture;
  StringPool pool;
  const std::uint64_t before = testing::allocationsSoFar();
  readStringPool(binary, pool);
  const std::uint64_t allocations = testing::allocationsSoFar() - before;

  ASSERT_EQ(pool.strings.size(), kStrings);
  EXPECT_EQ(pool.offsets.back(), 24 + 2 * (kStrings - 1));
  EXPECT_EQ(stringAt(pool, 24 + kStrings), "s");
  EXPECT_EQ(stringAt(pool, 25 + kStrings), "");  // a zero byte, not the start of a string
  EXPECT_LE(allocations, 3u) << "the pool's lists were grown step by step";
}

#ifndef _WIN32
// A view of `size` bytes backed by untouched anonymous memory: pages that are
// never written cost nothing, so a 4 GiB "file" can be examined in memory.
class LargeView {
 public:
  explicit LargeView(std::uint64_t size) : size_(size) {
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory != MAP_FAILED) bytes_ = static_cast<char*>(memory);
  }
  ~LargeView() {
    if (bytes_) munmap(bytes_, size_);
  }
  LargeView(const LargeView&) = delete;
  LargeView& operator=(const LargeView&) = delete;

  bool mapped() const { return bytes_ != nullptr; }
  void putWord(std::uint64_t at, std::uint32_t word) { std::memcpy(bytes_ + at, &word, 4); }
  void putByte(std::uint64_t at, char byte) { bytes_[at] = byte; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char* bytes_ = nullptr;
  std::uint64_t size_;
};

TEST(Limits, FileLargerThan4GiBIsRefused) {
  LargeView file(k4GiB + 1);
  if (!file.mapped()) GTEST_SKIP() << "no room for a 4 GiB mapping";
  CaptureStops capture;
  StringPool pool;
  try {
    readStringPool(file.view(), pool);
    ADD_FAILURE() << "a file beyond 4 GiB was read";
  } catch (const StopSignal& stop) {
    EXPECT_EQ(stop.what(), damaged(msg::damaged::kTooLarge));
  }
  EXPECT_TRUE(pool.strings.empty());
}

TEST(Limits, PositionsNearTheTopOf32BitsDoNotWrap) {
  // The largest file the format allows, 0xFFFFFFFF bytes; the pool is its
  // last two bytes, "x" and a zero. The root record claims so many attribute
  // pairs that, counted in 32 bits, its end would wrap round to offset 16.
  const std::uint64_t size = k4GiB - 1;
  const std::uint32_t poolStart = 0xFFFFFFFDu;
  LargeView file(size);
  if (!file.mapped()) GTEST_SKIP() << "no room for a 4 GiB mapping";
  file.putWord(8, poolStart);
  file.putWord(12, testing::kNoLinkWord);
  file.putWord(16, testing::kNoLinkWord);
  file.putWord(20, 0x1FFFFFFFu);  // 8 x 0x1FFFFFFF = 0xFFFFFFF8 bytes of pairs
  file.putByte(poolStart, 'x');

  CaptureStops capture;
  StringPool pool;
  readStringPool(file.view(), pool);
  ASSERT_EQ(pool.offsets, std::vector<std::uint32_t>{poolStart});
  EXPECT_EQ(pool.strings.front(), "x");
  Group root;
  try {
    readGroupRecords(file.view(), root, poolStart);
    ADD_FAILURE() << "a record running past the pool start was read";
  } catch (const StopSignal& stop) {
    EXPECT_EQ(stop.what(), damaged(msg::damaged::kRecordOverrun));
  }
  EXPECT_TRUE(root.keyOffsets.empty());
}
#endif

}  // namespace
}  // namespace vell
