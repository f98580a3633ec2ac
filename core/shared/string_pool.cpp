/*
 * Numbers strings as if they lay end to end with one extra byte after each, and turns such offsets
 * back into strings. Entry i of strings and entry i of offsets belong together, so both grow in
 * step. Lookup by offset probes the slots while their count matches the offsets, and otherwise
 * falls back to a binary search.
 */
#include "string_pool.hpp"

#include <algorithm>

#include "files.hpp"

namespace vell {

std::uint32_t intern(StringPool& pool, std::string_view text) {
  const std::size_t found = pool.index.find(pool.strings, text);
  if (found != StringIndex::npos) return pool.offsets[found];
  // The append comes first because addLast indexes whatever entry is last.
  const std::uint32_t offset = appendNew(pool, text);
  pool.index.addLast(pool.strings);
  return offset;
}

std::uint32_t appendNew(StringPool& pool, std::string_view text) {
  const std::uint32_t offset = std::uint32_t(pool.nextOffset);
  pool.strings.push_back(text);
  pool.offsets.push_back(offset);
  // The extra byte gives even an empty text an offset of its own: after "ab" at 0, the next string
  // gets 3.
  pool.nextOffset += text.size() + 1;
  return offset;
}

namespace {
constexpr std::size_t kLargeIndex = std::size_t{2} << 20;

std::size_t offsetHome(std::uint32_t offset, std::size_t mask) {
  return std::size_t((std::uint64_t(offset) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}  // namespace

void indexOffsets(StringPool& pool) {
  std::size_t capacity = 16;
  while (capacity < pool.offsets.size() * 2) capacity *= 2;
  // The index of a large pool is memory of its own: large pages save the
  // fault that each of its small pages would cost when first written.
  std::vector<StringPool::Slot> slots;
  // Reserving first lets the large-page request come before any slot is written; the resize below
  // then fills this same memory without moving it.
  slots.reserve(capacity);
  if (capacity * sizeof(StringPool::Slot) >= kLargeIndex) {
    platform::preferLargePages(slots.data(), capacity * sizeof(StringPool::Slot));
  }
  slots.resize(capacity, StringPool::Slot{0, 0});
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < pool.offsets.size(); ++i) {
    std::size_t at = offsetHome(pool.offsets[i], mask);
    while (slots[at].indexPlusOne != 0) at = (at + 1) & mask;
    slots[at] = {std::uint32_t(i + 1), pool.offsets[i]};
  }
  pool.offsetSlots = std::move(slots);
  pool.offsetSlotsCover = pool.offsets.size();
}

std::string_view stringAt(const StringPool& pool, std::uint32_t offset) {
  if (!pool.offsetSlots.empty() && pool.offsetSlotsCover == pool.offsets.size()) {
    const std::size_t mask = pool.offsetSlots.size() - 1;
    for (std::size_t at = offsetHome(offset, mask);; at = (at + 1) & mask) {
      const StringPool::Slot& slot = pool.offsetSlots[at];
      // At least half the slots stay empty, so the probe for an unknown offset ends here.
      if (slot.indexPlusOne == 0) return {};
      if (slot.hashTag == offset) return pool.strings[slot.indexPlusOne - 1];
    }
  }
  // Offsets are strictly increasing, so a binary search finds the only match.
  auto it = std::lower_bound(pool.offsets.begin(), pool.offsets.end(), offset);
  if (it == pool.offsets.end() || *it != offset) return {};
  return pool.strings[std::size_t(it - pool.offsets.begin())];
}

}  // namespace vell
