// Inputs nested far deeper than a call stack could follow, and sizes at the
// edge of 32-bit file offsets: nothing recurses once per level, and no
// position wraps.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "deep_inputs.hpp"
#include "fault/fault_table.hpp"
#include "output/output_buffer.hpp"
#include "vell/stream.hpp"
#include "vell/vell.hpp"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace vell {
namespace {

constexpr std::size_t kMillion = 1'000'000;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

TEST(Deep, AMillionLevelsOpenAndWalkToTheBottom) {
  const std::string binary = testing::chainBinary(kMillion, "deep");
  const Result<Document> document = Document::open(binary);
  ASSERT_TRUE(document) << document.fault().message();
  EXPECT_EQ(document->groupCount(), kMillion);
  Group group = document->root();
  std::size_t levels = 1;
  while (true) {
    ASSERT_EQ(group.name(), "deep") << "at level " << levels;
    const ChildRange children = group.children();
    if (children.empty()) break;
    ASSERT_EQ(std::next(children.begin()), children.end()) << "at level " << levels;
    group = *children.begin();
    ++levels;
  }
  EXPECT_EQ(levels, kMillion);
}

// Takes the first `limit` bytes, then refuses every write.
class FillingSink final : public ByteSink {
 public:
  explicit FillingSink(std::uint64_t limit) : left_(limit) {}
  bool write(std::string_view bytes) override {
    ++writes_;
    if (bytes.size() > left_) return false;
    left_ -= bytes.size();
    return true;
  }
  int writes() const { return writes_; }

 private:
  std::uint64_t left_;
  int writes_ = 0;
};

TEST(Deep, AMillionLevelsStopWritingAtTheFirstRefusedBlock) {
  // The text of this tree would be terabytes of indentation: once the sink
  // refuses a block, none of the rest may be produced.
  const std::string binary = testing::chainBinary(kMillion);
  constexpr std::uint64_t kTaken = std::uint64_t{64} << 20;
  FillingSink sink(kTaken);
  const std::optional<Fault> fault = vell::decompile(binary, sink, vell::Reading::lenient);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind(), FaultKind::outputNotWritten);
  // The blocks the sink took and the one it refused, no more.
  EXPECT_LE(sink.writes(), int(kTaken / detail::OutputBuffer::kDefaultCapacity) + 1);
}

TEST(Deep, ThousandsOfLevelsCompileToTheChainAndBack) {
  // A text's nesting costs its indentation: 5,000 levels are 37 MB.
  const std::string text = testing::chainText(5000);
  const Result<std::string> binary = compile(text);
  ASSERT_TRUE(binary) << binary.fault().message();
  EXPECT_TRUE(*binary == testing::chainBinary(5000)) << "the compiled chain differs";
  const Result<std::string> back = decompile(*binary);
  ASSERT_TRUE(back) << back.fault().message();
  EXPECT_TRUE(*back == text) << "the decompiled chain differs";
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
  std::string_view view() const { return {bytes_, std::size_t(size_)}; }

 private:
  char* bytes_ = nullptr;
  std::uint64_t size_;
};

TEST(Limits, FileLargerThan4GiBIsRefused) {
  if (sizeof(std::size_t) < 8) GTEST_SKIP() << "needs 64-bit sizes";
  LargeView file(k4GiB + 1);
  if (!file.mapped()) GTEST_SKIP() << "no room for a 4 GiB mapping";
  const Result<Document> document = Document::open(file.view());
  ASSERT_FALSE(document);
  EXPECT_EQ(document.fault().kind(), FaultKind::damagedTooLarge);
}

TEST(Limits, PositionsNearTheTopOf32BitsDoNotWrap) {
  if (sizeof(std::size_t) < 8) GTEST_SKIP() << "needs 64-bit sizes";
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
  const Result<Document> document = Document::open(file.view(), Reading::lenient);
  ASSERT_FALSE(document);
  EXPECT_EQ(document.fault().kind(), FaultKind::damagedRecordOverrun);
}
#endif

}  // namespace
}  // namespace vell
