// What decompiling a file costs in memory, whatever its size: the file's own
// pages (mapped, not copied), the index, and buffers of a fixed size. Sizes
// around every multiple of the old read block once cost twice the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "binary_builder.hpp"
#include "heap_count.hpp"
#include "run_decompile.hpp"
#include "scratch_dir.hpp"
#include "vell/convert.hpp"
#include "vell/files.hpp"

namespace vell::platform_test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The text goes out through one buffer of at most 4 MiB; the rest of the
// sequence (names, the index of one group, the stream) is small.
constexpr std::size_t kFixedBuffers = 4 * kMiB + 64 * 1024;

// A root named "r" with nothing in it, its pool padded with empty strings
// that no record names up to `size` bytes.
std::string paddedBinary(std::size_t size) {
  std::string bytes = testing::BinaryBuilder()
                          .header()
                          .words({24, testing::kNone, testing::kNone, 0})
                          .text("r")
                          .bytes();
  bytes.resize(std::max(size, bytes.size()), '\0');
  return bytes;
}

using DecompileMemoryTest = ScratchDir;

TEST_F(DecompileMemoryTest, PeakStaysAtFixedBuffersForEveryFileSize) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const Result<std::string> expected = decompile(paddedBinary(0));
  ASSERT_TRUE(expected);
  std::vector<std::size_t> sizes = {100, 4096, kMiB - 1, kMiB, kMiB + 1};
  for (std::size_t block = 4 * kMiB; block <= 12 * kMiB; block += 4 * kMiB) {
    for (std::size_t size :
         {block - kMiB - 1, block - kMiB, block - kMiB + 1, block - 1, block, block + 1}) {
      sizes.push_back(size);
    }
  }
  for (std::size_t size : sizes) {
    const std::string input = write("in.txtb", paddedBinary(size));
    const std::string output = at("out.txt");
    const std::size_t before = testing::heapCount.liveBytes;
    testing::heapCount.peakBytes = testing::heapCount.liveBytes;
    const std::optional<Fault> fault = runDecompile(input, output);
    const std::size_t peak = testing::heapCount.peakBytes - before;
    ASSERT_FALSE(fault) << size << ": " << fault->message();
    EXPECT_LE(peak, kFixedBuffers) << "file of " << size << " bytes";
    EXPECT_EQ(read("out.txt"), *expected) << size;
  }
}

// What the sequence reads through: the file's own pages, all of them.
TEST_F(DecompileMemoryTest, TheInputIsMappedWhole) {
  for (std::size_t size : {4 * kMiB - 1, 4 * kMiB + 1}) {
    FileBytes bytes;
    ASSERT_FALSE(readWholeFile(write("in.txtb", paddedBinary(size)), bytes, kMostBinaryBytes,
                               FileAccess::map));
    EXPECT_TRUE(bytes.isMapped());
    EXPECT_EQ(bytes.view().size(), size);
  }
}

}  // namespace
}  // namespace vell::platform_test
