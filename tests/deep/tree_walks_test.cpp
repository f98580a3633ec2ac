// Every walk over the tree on a chain a million groups deep: a walk that
// recursed once per level would overflow the call stack long before the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "compile/binary_writer.hpp"
#include "compile/pool_builder.hpp"
#include "decompile/binary_reader.hpp"
#include "decompile/text_writer.hpp"
#include "decompile/tree_reassembly.hpp"
#include "deep_inputs.hpp"
#include "in_process.hpp"
#include "shared/files.hpp"
#include "shared/group.hpp"
#include "shared/output_buffer.hpp"
#include "stop_capture.hpp"

namespace vell {
namespace {

constexpr std::size_t kMillion = 1'000'000;

// A chain of `levels` groups named "g", each with the attribute k = v when
// `withAttribute`.
Group buildChain(std::size_t levels, bool withAttribute = true) {
  Group root;
  Group* last = &root;
  for (std::size_t depth = 0; depth < levels; ++depth) {
    if (depth != 0) last = &last->addChild();
    last->name = "g";
    last->depth = std::int32_t(depth);
    if (withAttribute) last->addAttribute("k", "v");
  }
  return root;
}

// The first way in which the tree is not a chain of `levels` groups, each
// the only child of the one above, named `name`, with depths counting from
// `firstDepth` and (when `withAttribute`) the one attribute k = v. Empty
// when it is such a chain.
std::string chainFault(const Group& root, std::size_t levels, std::string_view name,
                       bool withAttribute, std::int32_t firstDepth = 0) {
  const Group* group = &root;
  for (std::size_t level = 0; level < levels; ++level) {
    const std::string at = " at level " + std::to_string(level);
    if (group->name != name) return "name" + at;
    if (group->depth != firstDepth + std::int32_t(level)) return "depth" + at;
    const std::size_t attributes = withAttribute ? 1 : 0;
    if (group->keys.size() != attributes || group->values.size() != attributes) {
      return "attributes" + at;
    }
    if (withAttribute && (group->keys[0] != "k" || group->values[0] != "v")) return "attribute" + at;
    const std::size_t children = level + 1 < levels ? 1 : 0;
    if (group->children.size() != children) return "children" + at;
    if (children != 0) group = &group->children.front();
  }
  return {};
}

TEST(DeepTree, CopyAssignAndFreeAMillionLevels) {
  Group original = buildChain(kMillion);
  {
    Group copy = original;  // copy construction
    EXPECT_EQ(chainFault(copy, kMillion, "g", true), "");
    Group assigned = buildChain(10);
    assigned = copy;  // copy assignment over an existing tree
    EXPECT_EQ(chainFault(assigned, kMillion, "g", true), "");
    copy.children.clear();  // frees a million-level subtree in one go
  }  // both copies destroyed here
  EXPECT_EQ(chainFault(original, kMillion, "g", true), "");
}

TEST(DeepTree, AssignFromOwnSubtree) {
  // Copy and move assignment from a group inside the target's own subtree:
  // the old subtree may only be freed after the new contents are taken.
  Group copied = buildChain(kMillion);
  copied = copied.children.front();
  EXPECT_EQ(chainFault(copied, kMillion - 1, "g", true, 1), "");

  Group moved = buildChain(kMillion);
  moved = std::move(moved.children.front().children.front());
  EXPECT_EQ(chainFault(moved, kMillion - 2, "g", true, 2), "");
}

TEST(DeepTree, CompileStagesWriteAMillionLevels) {
  testing::CaptureStops capture;
  Group root = buildChain(kMillion, false);
  StringPool pool;
  buildStringPool(root, pool);
  std::uint64_t recordAreaSize = 0;
  countRecordBytes(root, recordAreaSize);
  EXPECT_EQ(recordAreaSize, 16 * kMillion);

  const std::string written = testing::captureOutput([&](OutputBuffer& out) {
    writeBinaryFile(out, root, pool, std::uint32_t(recordAreaSize));
  });
  EXPECT_TRUE(written == testing::chainBinary(kMillion)) << "the million-level file differs";
}

TEST(DeepTree, DecompileStagesReadAMillionLevels) {
  testing::CaptureStops capture;
  const std::string binary = testing::chainBinary(kMillion, "deep");
  StringPool pool;
  readStringPool(binary, pool);
  ASSERT_EQ(pool.offsets.size(), 1u);
  Group root;
  readGroupRecords(binary, root, pool.offsets.front());
  reassembleTree(root, pool);
  EXPECT_EQ(chainFault(root, kMillion, "deep", false), "");

#ifndef _WIN32
  // The text of this tree would be terabytes of indentation; a device that
  // refuses every write ends the writing after the first block.
  OutputFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  OutputBuffer out(full);
  writeTextSource(out, root);
  EXPECT_FALSE(out.finish());
#endif
}

#ifndef _WIN32
TEST(DeepTree, NothingIsProducedAfterAFailedWrite) {
  // A million-level tree asks for about 3 * 10^12 bytes of indentation; once
  // a write has failed, none of it may be produced. This call would not end
  // if it were.
  OutputFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  OutputBuffer out(full);
  out.writeSpaces(OutputBuffer::kCapacity + 1);  // the first block is refused
  out.writeSpaces(std::size_t{1} << 60);
  out.write(std::string(OutputBuffer::kCapacity * 2, 'x'));
  out.writeText("line\nline\n");
  out.writeWord(1);
  out.writeByte('x');
  EXPECT_FALSE(out.finish());
}
#endif

}  // namespace
}  // namespace vell
