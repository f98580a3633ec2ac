// What reading a binary file costs in memory: an open document keeps one
// small entry per group and nothing per attribute or string, walking it
// allocates nothing, and the string pool is only read where a record names
// a string.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "binary_builder.hpp"
#include "heap_count.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vell {
namespace {

using testing::BinaryBuilder;
using testing::kNone;

// `groups` children of the root, each with `attributes` pairs naming
// distinct strings, so that the pool holds many strings.
std::string wideBinary(std::uint32_t groups, std::uint32_t attributes) {
  const std::uint32_t recordSize = 16 + 8 * attributes;
  const std::uint32_t poolStart = 8 + 16 + groups * recordSize;
  // Pool: "r", then for each group its name and a key and value per pair,
  // each a distinct 7-byte text ("g" / "k" / "v" and six digits) plus its zero.
  BinaryBuilder builder;
  builder.header().words({poolStart, kNone, groups != 0 ? 24u : kNone, 0});
  std::uint32_t next = poolStart + 2;
  std::string pool = std::string("r") + '\0';
  const auto text = [&](char kind, std::uint32_t number) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%c%06u", kind, number % 1000000u);
    pool.append(buffer, 7);
    pool += '\0';
    next += 8;
    return next - 8;
  };
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t at = 24 + g * recordSize;
    builder.words({text('g', g), g + 1 < groups ? at + recordSize : kNone, kNone, attributes});
    for (std::uint32_t a = 0; a < attributes; ++a) {
      const std::uint32_t key = text('k', g * attributes + a);
      builder.words({key, text('v', g * attributes + a)});
    }
  }
  return builder.raw(pool).bytes();
}

TEST(Memory, OpeningAllocatesAtMostThirtyTwoBytesAGroup) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  constexpr std::uint32_t kGroups = 20000, kAttributes = 6;
  const std::string binary = wideBinary(kGroups, kAttributes);
  const std::size_t before = testing::heapCount.liveBytes;
  const std::size_t allocatedBefore = testing::heapCount.allocatedBytes;
  testing::heapCount.peakBytes = testing::heapCount.liveBytes;
  Result<Document> document = Document::open(binary);
  ASSERT_TRUE(document.ok());
  ASSERT_EQ(document->groupCount(), kGroups + 1u);
  const std::size_t kept = testing::heapCount.liveBytes - before;
  const std::size_t peak = testing::heapCount.peakBytes - before;
  EXPECT_LE(kept, 32u * (kGroups + 1) + 256) << "kept " << kept << " bytes";
  // The group list is sized once: everything asked for while opening, kept
  // or not, stays within the same bound.
  const std::size_t asked = testing::heapCount.allocatedBytes - allocatedBefore;
  EXPECT_LE(asked, 32u * (kGroups + 1) + 1024) << "asked for " << asked << " bytes";
  EXPECT_LE(peak, asked);

  // Walking the whole document allocates nothing.
  const std::size_t callsBefore = testing::heapCount.allocations;
  std::size_t pairs = 0, children = 0;
  const Group root = document->root();
  for (const Group child : root.children()) {
    ++children;
    if (child.name().empty()) ADD_FAILURE() << "a group without its name";
    for (const Attribute attribute : child.attributes()) pairs += attribute.key.size() == 7;
  }
  EXPECT_EQ(root.child("g019999")->attribute("k119999"), "v119999");
  EXPECT_EQ(root.child("g000000")->attribute("nothing"), std::nullopt);
  EXPECT_EQ(children, kGroups);
  EXPECT_EQ(pairs, std::size_t{kGroups} * kAttributes);
  EXPECT_EQ(testing::heapCount.allocations, callsBefore);
}

TEST(Memory, DecompilingKeepsNothingPerAttribute) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  // The index, the buffer and the text: nothing per attribute or string.
  constexpr std::uint32_t kGroups = 2000, kAttributes = 40;
  const std::string binary = wideBinary(kGroups, kAttributes);
  const std::size_t callsBefore = testing::heapCount.allocations;
  const Result<std::string> text = decompile(binary);
  ASSERT_TRUE(text.ok());
  EXPECT_LT(testing::heapCount.allocations - callsBefore, std::size_t{200})
      << "allocations per attribute or group";
}

#if !defined(_WIN32)
TEST(Memory, UnnamedPoolStringsAreNeverRead) {
  // The file lies in ten pages; pages 1 to 8 hold only strings that no
  // record names, and are made unreadable. Indexing, decompiling as the
  // programs do and walking the document must read only page 0 (records and
  // the root's name) and page 9 (the strings named there and the last byte).
  // (Strict decompiling reads the pool once, front to back, to see whether
  // any string can break its text line.)
  const auto page = std::size_t(sysconf(_SC_PAGESIZE));
  const std::size_t size = 10 * page;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* bytes = static_cast<char*>(mapped);
  for (std::size_t i = 0; i < size; i += 2) {
    bytes[i] = 'u';
    bytes[i + 1] = '\0';
  }
  const auto last = std::uint32_t(9 * page);
  const std::string head = BinaryBuilder()
                               .header()
                               .words({40, kNone, kNone, 2, last + 2, last + 6, 40, last + 2})
                               .text("r")
                               .bytes();
  std::memcpy(bytes, head.data(), head.size());
  std::memcpy(bytes + last + 2, "key\0value", 10);
  ASSERT_EQ(mprotect(bytes + page, 8 * page, PROT_NONE), 0);

  const std::string_view file(bytes, size);
  const char* expected = "XMLB r {\r\nkey = value ;\r\nr = key ;\r\n}\r\n";
  const Result<std::string> text = decompile(file, Reading::lenient);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, expected);
  const Result<Document> document = Document::open(file);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document->root().attribute("key"), "value");
  EXPECT_EQ(document->root().attribute("r"), "key");
  EXPECT_EQ(document->root().name(), "r");
  munmap(mapped, size);
}
#endif

}  // namespace
}  // namespace vell
