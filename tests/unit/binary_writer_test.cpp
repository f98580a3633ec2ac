#include "compile/binary_writer.hpp"

#include <gtest/gtest.h>

#include "binary_builder.hpp"
#include "compile/pool_builder.hpp"
#include "compile/text_reader.hpp"
#include "in_process.hpp"

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::compileBytes;
using testing::kNone;

TEST(BinaryWriter, WritesTheLayoutExampleByteForByte) {
  const std::string binary = compileBytes(testing::kCfgExampleText);
  EXPECT_EQ(binary.size(), 155u);
  EXPECT_EQ(binary, testing::cfgExampleBinary());
}

TEST(BinaryWriter, LoneRootIsOneRecordAndItsName) {
  EXPECT_EQ(compileBytes("XMLB r {\n}"),
            BinaryBuilder().header().words({24, kNone, kNone, 0}).text("r").bytes());
  // An empty root name still starts the pool, as a lone zero byte.
  EXPECT_EQ(compileBytes("XMLB  {\n}"),
            BinaryBuilder().header().words({24, kNone, kNone, 0}).text("").bytes());
}

TEST(BinaryWriter, LinksSkipWholeSubtreesAndLastChildrenEndChains) {
  // r { a { x { } } b { } }: a has children and a sibling; x is a last child
  // without children; b is a last child.
  const std::string binary =
      compileBytes("XMLB r {\n   a {\n      x {\n      }\n   }\n   b {\n   }\n}");
  const std::uint32_t pool = 8 + 4 * 16;
  EXPECT_EQ(binary, BinaryBuilder()
                        .header()
                        .words({pool, kNone, 24, 0})          // r at 8
                        .words({pool + 2, 56, 40, 0})        // a at 24: sibling after x
                        .words({pool + 4, kNone, kNone, 0})  // x at 40
                        .words({pool + 6, kNone, kNone, 0})  // b at 56
                        .text("r").text("a").text("x").text("b")
                        .bytes());
}

TEST(BinaryWriter, TreeHoldsFileOffsetsAfterWriting) {
  testing::CaptureStops capture;
  Group root;
  StringPool pool;
  readTextSource("XMLB r {\nk = v ;\n   c {\n   k = r ;\n   }\n}", root);
  buildStringPool(root, pool);
  std::uint64_t recordAreaSize = 0;
  countRecordBytes(root, recordAreaSize);
  ASSERT_EQ(recordAreaSize, 48u);
  std::uint32_t position = 8;
  testing::captureOutput(
      [&](OutputBuffer& out) { writeGroupRecord(out, root, std::uint32_t(recordAreaSize), position); });
  EXPECT_EQ(position, 8 + 48u);
  EXPECT_EQ(root.nameOffset, 56u);
  EXPECT_EQ(root.keyOffsets, std::vector<std::uint32_t>{58});
  EXPECT_EQ(root.children[0].valueOffsets, std::vector<std::uint32_t>{56});
}

TEST(BinaryWriter, FileSizeArithmeticDoesNotWrap) {
  EXPECT_EQ(binaryFileSize(16, 2), 26u);
  EXPECT_EQ(binaryFileSize(0xFFFFFFF0ull, 7), 0xFFFFFFFFull);
  EXPECT_GT(binaryFileSize(0xFFFFFFF0ull, 8), kMaxBinaryFileSize);
  EXPECT_GT(binaryFileSize(0x1'0000'0000ull * 16, 0), kMaxBinaryFileSize);
}

}  // namespace
}  // namespace vell
