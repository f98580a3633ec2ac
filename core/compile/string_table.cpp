#include "string_table.hpp"

#include <cstring>
#include <utility>

#include "bytes/text_hash.hpp"
#include "bytes/unaligned.hpp"

namespace vell::detail {

namespace {

// Equal length and bytes. Short texts, nearly all of them, are compared a
// word at a time with loads that stay inside both texts.
bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    if (n > 16) return std::memcmp(p, q, n) == 0;
    return loadLittleEndian64(p) == loadLittleEndian64(q) && loadLittleEndian64(p + n - 8) == loadLittleEndian64(q + n - 8);
  }
  if (n >= 4)
    return loadLittleEndian32(p) == loadLittleEndian32(q) && loadLittleEndian32(p + n - 4) == loadLittleEndian32(q + n - 4);
  if (n == 0) return true;
  return p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1];
}

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kLongLengthBytes = kLengthBytes + 8;

// Copies up to 16 bytes without a call: two (possibly overlapping) loads and
// stores that stay inside both texts.
void copyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Asks for the cache line at `address` ahead of a write to it.
inline void prefetchForWrite(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 1);
#else
  (void)address;
#endif
}

}  // namespace

std::uint32_t StringTable::intern(std::string_view text) {
  if (strings_.size() + 1 > fullAt_) grow();
  return place(text, hash(text));
}

std::uint32_t StringTable::hash(std::string_view text) {
  return std::uint32_t(hashBytes(text) >> 32);
}

void StringTable::expect(std::uint32_t hash) const {
  if (!slots_.empty()) prefetchForWrite(&slots_[hash & mask_]);
}

void StringTable::internRun(const std::string_view* texts, const std::uint32_t* hashes,
                            std::size_t count, std::uint32_t* ids) {
  while (strings_.size() + count > fullAt_) grow();
  for (std::size_t i = 0; i < count; ++i) ids[i] = place(texts[i], hashes[i]);
}

std::uint32_t StringTable::place(std::string_view text, std::uint32_t hash) {
  std::size_t at = hash & mask_;
  while (true) {
    Slot& slot = slots_[at];
    if (slot.idPlusOne == 0) {
      const auto id = std::uint32_t(strings_.size());
      strings_.push_back(keep(text));
      slot = {id + 1, hash};
      return id;
    }
    if (slot.hash == hash && sameBytes(this->at(slot.idPlusOne - 1), text))
      return slot.idPlusOne - 1;
    at = (at + 1) & mask_;
  }
}

const char* StringTable::keep(std::string_view text) {
  constexpr std::size_t kLastBlockBytes = std::size_t{1} << 22;
  const bool isLong = text.size() >= StringTable::kLongLength;
  const std::size_t prefix = isLong ? kLongLengthBytes : kLengthBytes;
  const std::size_t bytes = prefix + text.size();
  if (bytes > room_) {
    GrowableRegion block;
    // A long string gets a block of its own, so that the current block's
    // room is not given up for it.
    if (bytes > nextBlockBytes_ / 4) {
      block.growTo(bytes);
      blocks_.push_back(std::move(block));
      return store(static_cast<char*>(blocks_.back().data()), prefix, text);
    }
    block.growTo(nextBlockBytes_);
    blocks_.push_back(std::move(block));
    free_ = static_cast<char*>(blocks_.back().data());
    room_ = nextBlockBytes_;
    if (nextBlockBytes_ < kLastBlockBytes) nextBlockBytes_ *= 2;
  }
  const char* kept = store(free_, prefix, text);
  free_ += bytes;
  room_ -= bytes;
  return kept;
}

const char* StringTable::store(char* at, std::size_t prefix, std::string_view text) {
  const std::uint32_t length = prefix == kLengthBytes ? std::uint32_t(text.size()) : StringTable::kLongLength;
  if (prefix != kLengthBytes) {
    const std::uint64_t longLength = text.size();
    std::memcpy(at, &longLength, sizeof longLength);
  }
  char* kept = at + prefix;
  std::memcpy(kept - kLengthBytes, &length, kLengthBytes);
  if (text.size() <= 16) {
    copyShort(kept, text.data(), text.size());
  } else {
    std::memcpy(kept, text.data(), text.size());
  }
  return kept;
}

void StringTable::closeIndex() {
  slots_.release();
  mask_ = 0;
  fullAt_ = 0;
}

void StringTable::grow() {
  const std::size_t capacity = slots_.empty() ? 1024 : slots_.size() * 2;
  FlatArray<Slot> old = std::move(slots_);
  slots_ = FlatArray<Slot>();
  slots_.resizeZeroed(capacity);
  mask_ = capacity - 1;
  // A table that fits in the cache is kept at most half full, so probes
  // stay short. A larger one is kept up to seven eighths full: its probes
  // miss the cache anyway and then run along lines of 8 slots, and fresh
  // pages to touch cost more than the longer probes.
  constexpr std::size_t kCachedSlots = std::size_t{1} << 18;
  fullAt_ = capacity <= kCachedSlots ? capacity / 2 : capacity / 8 * 7;
  for (const Slot& slot : old) {
    if (slot.idPlusOne == 0) continue;
    std::size_t at = slot.hash & mask_;
    while (slots_[at].idPlusOne != 0) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

}  // namespace vell::detail
