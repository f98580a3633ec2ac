#include "string_table.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include "bytes/text_hash.hpp"
#include "bytes/unaligned.hpp"

namespace vell::detail {

namespace {

// The slots that fit in the cache: up to there the index stays at most half
// full and grows by doubling.
constexpr std::size_t kCachedSlots = std::size_t{1} << 18;
// The most a larger index grows at one step towards the size the whole text
// will want: from the cached size, enough for 14 million strings at once,
// and never more than 128 MiB when the text's later strings repeat its
// earlier ones after all.
constexpr std::size_t kMostGrowth = 64;
// Slots in one 64-byte cache line.
constexpr std::size_t kSlotsPerLine = 8;

// Equal length and bytes. Short texts, nearly all of them, are compared a
// word at a time with loads that stay inside both texts.
bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    if (n > 16) return std::memcmp(p, q, n) == 0;
    return loadLittleEndian64(p) == loadLittleEndian64(q) &&
           loadLittleEndian64(p + n - 8) == loadLittleEndian64(q + n - 8);
  }
  if (n >= 4)
    return loadLittleEndian32(p) == loadLittleEndian32(q) &&
           loadLittleEndian32(p + n - 4) == loadLittleEndian32(q + n - 4);
  if (n == 0) return true;
  return p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1];
}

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
  const std::uint32_t textHash = hash(text);
  std::uint32_t id;
  internRun(&text, &textHash, 1, &id);
  return id;
}

std::uint32_t StringTable::hash(std::string_view text) {
  return std::uint32_t(hashBytes(text) >> 32);
}

void StringTable::expect(std::uint32_t hash) const {
  if (slots_.empty()) return;
  // A probe that starts late in a line of 8 slots often runs into the next
  // one, above all in a table near seven eighths full: both are fetched.
  const std::size_t at = hash & mask_;
  prefetchForWrite(&slots_[at]);
  prefetchForWrite(&slots_[(at + kSlotsPerLine) & mask_]);
}

void StringTable::internRun(const std::string_view* texts, const std::uint32_t* hashes,
                            std::size_t count, std::uint32_t* ids) {
  if (overflowed_) {
    for (std::size_t i = 0; i < count; ++i) ids[i] = 0;
    return;
  }
  while (size() + count > fullAt_) grow();
  for (std::size_t i = 0; i < count; ++i) ids[i] = overflowed_ ? 0 : place(texts[i], hashes[i]);
}

std::uint32_t StringTable::place(std::string_view text, std::uint32_t hash) {
  std::size_t at = hash & mask_;
  while (true) {
    Slot& slot = slots_[at];
    if (slot.idPlusOne == 0) {
      const std::uint32_t id = keep(text);
      if (!overflowed_) slot = {id + 1, hash};  // else the slots are gone
      return id;
    }
    if (slot.hash == hash && sameBytes(this->at(slot.idPlusOne - 1), text))
      return slot.idPlusOne - 1;
    at = (at + 1) & mask_;
  }
}

std::uint32_t StringTable::find(std::string_view text, std::uint32_t hash) const {
  if (slots_.empty()) return kAbsent;
  std::size_t at = hash & mask_;
  while (true) {
    const Slot& slot = slots_[at];
    if (slot.idPlusOne == 0) return kAbsent;
    if (slot.hash == hash && sameBytes(this->at(slot.idPlusOne - 1), text))
      return slot.idPlusOne - 1;
    at = (at + 1) & mask_;
  }
}

std::uint32_t StringTable::keep(std::string_view text) {
  const auto id = std::uint32_t(size());
  const std::uint64_t end = storedBytes() + text.size();
  if (end > maxStoredBytes_) {
    // No file holds these strings: they are dropped, and compiling ends
    // with the file-size fault once the text has been read.
    overflowed_ = true;
    closeIndex();
    return 0;
  }
  char* to = store_.extend(text.size());
  if (text.size() <= 16) {
    copyShort(to, text.data(), text.size());
  } else {
    std::memcpy(to, text.data(), text.size());
  }
  starts_.push_back(std::uint32_t(end));
  return id;
}

std::optional<std::uint32_t> StringTable::addUnindexedRoom(std::size_t count, std::uint64_t bytes) {
  if (overflowed_ || storedBytes() + bytes > maxStoredBytes_) {
    overflowed_ = true;
    closeIndex();
    return std::nullopt;
  }
  const auto first = std::uint32_t(size());
  store_.extend(bytes);
  starts_.extend(count);
  return first;
}

void StringTable::closeIndex() {
  slots_.release();
  mask_ = 0;
  fullAt_ = 0;
}

void StringTable::grow() {
  std::size_t capacity = slots_.empty() ? 1024 : slots_.size() * 2;
  if (capacity > kCachedSlots && bytesDone_ != 0 && bytesTotal_ > bytesDone_) {
    const double expected = double(size()) * double(bytesTotal_) / double(bytesDone_);
    while (double(capacity / 8 * 7) < expected && capacity < slots_.size() * kMostGrowth)
      capacity *= 2;
  }
  FlatArray<Slot> old = std::move(slots_);  // leaves slots_ empty
  slots_.resizeZeroed(capacity);
  mask_ = capacity - 1;
  // A table that fits in the cache is kept at most half full, so probes
  // stay short. A larger one is kept up to seven eighths full: its probes
  // miss the cache anyway and then run along lines of 8 slots, and fresh
  // pages to touch cost more than the longer probes.
  fullAt_ = capacity <= kCachedSlots ? capacity / 2 : capacity / 8 * 7;
  for (const Slot& slot : old) {
    if (slot.idPlusOne == 0) continue;
    std::size_t at = slot.hash & mask_;
    while (slots_[at].idPlusOne != 0) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

}  // namespace vell::detail
