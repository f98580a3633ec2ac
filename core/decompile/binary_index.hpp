#pragma once
// A binary file checked once and indexed in place for reading: one entry of
// 16 bytes per group, in document order (pre-order), and nothing per
// attribute or per string. Attribute pairs and strings are read from the
// file itself whenever asked.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "binary_walk.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

struct IndexedGroup {
  std::uint32_t nameOffset;   // file offset as stored by the last record read into the group
  std::uint32_t firstRecord;  // file position of the group's first record
  // Pairs over all its records: fewer than 2^29 fit in a file.
  std::uint32_t attributeCount : 31;
  // Its next sibling, when it has one, is `end`: the sibling's subtree
  // follows its own.
  std::uint32_t hasNextSibling : 1;
  std::uint32_t end;  // one past the last group of its subtree
};
static_assert(sizeof(IndexedGroup) == 16);

struct BinaryIndex : BinaryFile {
  std::vector<IndexedGroup> groups;  // groups[0] is the root
};

// Checks `file` and fills `index`. The fault is the one decompiling the same
// bytes reports.
std::optional<Fault> indexBinaryFile(std::string_view file, BinaryIndex& index,
                                     Strictness strictness = Strictness::lenient);

}  // namespace vell::detail
