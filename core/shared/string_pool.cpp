#include "string_pool.hpp"

#include <algorithm>
#include <cstring>

#include "files.hpp"

namespace vell {

namespace {

std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// A fast byte-string hash: eight bytes at a time, mixed by multiplication.
std::uint64_t hashBytes(std::string_view text) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0x243F6A8885A308D3ull ^ (text.size() * kMul);
  const char* p = text.data();
  std::size_t n = text.size();
  while (n >= 8) {
    h = (h ^ load64(p)) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  // The last 0 to 7 bytes in at most two (possibly overlapping) loads, so
  // that every byte still counts; the length is mixed in above.
  std::uint64_t tail = 0;
  if (n >= 4) {
    tail = std::uint64_t(load32(p)) << 32 | load32(p + n - 4);
  } else if (n != 0) {
    tail = std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
           std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
           std::uint64_t(static_cast<unsigned char>(p[n - 1]));
  }
  h = (h ^ tail) * kMul;
  h ^= h >> 32;
  h *= kMul;
  h ^= h >> 29;
  return h;
}

void growIndex(StringPool& pool) {
  std::size_t capacity = pool.slots.empty() ? 1024 : pool.slots.size() * 2;
  std::vector<StringPool::Slot> slots(capacity, StringPool::Slot{0, 0});
  std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < pool.strings.size(); ++i) {
    std::uint64_t h = hashBytes(pool.strings[i]);
    std::size_t at = std::size_t(h) & mask;
    while (slots[at].indexPlusOne != 0) at = (at + 1) & mask;
    slots[at] = {std::uint32_t(i + 1), std::uint32_t(h >> 32)};
  }
  pool.slots = std::move(slots);
}

}  // namespace

std::uint32_t intern(StringPool& pool, std::string_view text) {
  // Keep the load factor at or below one half.
  if ((pool.strings.size() + 1) * 2 > pool.slots.size()) growIndex(pool);
  std::uint64_t h = hashBytes(text);
  std::uint32_t tag = std::uint32_t(h >> 32);
  std::size_t mask = pool.slots.size() - 1;
  std::size_t at = std::size_t(h) & mask;
  while (true) {
    StringPool::Slot& slot = pool.slots[at];
    if (slot.indexPlusOne == 0) break;
    std::size_t index = slot.indexPlusOne - 1;
    if (slot.hashTag == tag && pool.strings[index] == text) return pool.offsets[index];
    at = (at + 1) & mask;
  }
  std::uint32_t offset = std::uint32_t(pool.nextOffset);
  pool.slots[at] = {std::uint32_t(pool.strings.size() + 1), tag};
  pool.strings.push_back(text);
  pool.offsets.push_back(offset);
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
