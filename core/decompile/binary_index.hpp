#pragma once
// A binary file checked once and indexed in place: one entry per group, in
// document order (pre-order), and nothing per attribute or per string.
// Attribute pairs and strings are read from the file itself whenever asked.
//
// The file is hostile until checked: `indexBinaryFile` computes every
// position in 64 bits and checks it against the file before reading, and
// refuses what the format cannot describe with a fault.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "format/layout.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

inline constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

struct IndexedGroup {
  std::uint32_t nameOffset;      // file offset as stored by the last record read into the group
  std::uint32_t firstRecord;     // file position of the group's first record
  std::uint32_t recordsEnd;      // end of the group's last record: its records lie back to back
  std::uint32_t attributeCount;  // pairs over all its records
  std::uint32_t end;             // one past the last group of its subtree
  std::uint32_t nextSibling;     // the next child of its parent, or kNoGroup
};

class BinaryIndex {
 public:
  std::string_view file;
  std::uint32_t poolStart = 0;
  std::vector<IndexedGroup> groups;  // groups[0] is the root

  // The string whose offset is `offset`: an offset names a string exactly
  // when it lies inside the pool and is the pool's start or follows a zero
  // byte; the string runs to the next zero byte. Any other offset gives the
  // empty string.
  std::string_view stringAt(std::uint32_t offset) const;

  // Calls `visit(keyOffset, valueOffset)` for each attribute pair of the
  // group, in order, across all of its records.
  template <typename Visit>
  void forEachPair(const IndexedGroup& group, Visit&& visit) const;
};

// Checks `file` and fills `index`. The fault is the one decompiling the same
// bytes reports.
std::optional<Fault> indexBinaryFile(std::string_view file, BinaryIndex& index);

template <typename Visit>
void BinaryIndex::forEachPair(const IndexedGroup& group, Visit&& visit) const {
  std::uint64_t record = group.firstRecord;
  while (record < group.recordsEnd) {
    const std::int32_t count = std::int32_t(loadWord(file.data() + record + 12));
    std::uint64_t pair = record + kRecordFixedSize;
    for (std::int32_t i = 0; i < count; ++i, pair += kPairSize) {
      visit(loadWord(file.data() + pair), loadWord(file.data() + pair + 4));
    }
    record = pair;
  }
}

}  // namespace vell::detail
