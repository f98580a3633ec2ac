/*
 * Each string's hash gives a home slot from its low bits, and probing runs forward from there,
 * wrapping, to a match or an empty slot. A failed find remembers that empty slot and the tag, so
 * addLast must come after the append with no other find between.
 */
#include "string_index.hpp"

#include <limits>
#include <new>

#include "text_hash.hpp"

namespace vell {

std::size_t StringIndex::find(const std::vector<std::string_view>& strings, std::string_view text) {
  // Keep the load factor at or below one half, counting the text about to be
  // added.
  if (covered_ != strings.size() || (strings.size() + 1) * 2 > slots_.size()) rebuild(strings);
  const std::uint64_t h = hashBytes(text);
  const std::uint32_t tag = std::uint32_t(h >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = std::size_t(h) & mask;
  // At most half the slots are filled, so an absent text still reaches an empty one.
  for (; slots_[at].indexPlusOne != 0; at = (at + 1) & mask) {
    const std::size_t index = slots_[at].indexPlusOne - 1;
    if (slots_[at].hashTag == tag && strings[index] == text) return index;
  }
  missedSlot_ = at;
  missedTag_ = tag;
  return npos;
}

void StringIndex::addLast(const std::vector<std::string_view>& strings) {
  // Positions are kept in 32 bits; that many distinct strings cannot be held
  // anyway.
  if (strings.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // After the append, the size is already the new entry's index plus one.
  slots_[missedSlot_] = {std::uint32_t(strings.size()), missedTag_};
  covered_ = strings.size();
}

void StringIndex::rebuild(const std::vector<std::string_view>& strings) {
  // The masks need a power of two: 1024 slots serve 511 strings, and 512 double them.
  std::size_t capacity = slots_.empty() ? 1024 : slots_.size();
  while ((strings.size() + 1) * 2 > capacity) capacity *= 2;
  std::vector<Slot> slots(capacity, Slot{0, 0});
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::uint64_t h = hashBytes(strings[i]);
    std::size_t at = std::size_t(h) & mask;
    while (slots[at].indexPlusOne != 0) at = (at + 1) & mask;
    slots[at] = {std::uint32_t(i + 1), std::uint32_t(h >> 32)};
  }
  slots_ = std::move(slots);
  covered_ = strings.size();
}

}  // namespace vell
