#pragma once
// The distinct strings of a text source, numbered 0, 1, 2... in the order
// they are first met. Each is copied once into the table's own store, all of
// them back to back in number order, so the text may be read piece by piece
// and each piece reused, and the pool can later be written straight from the
// store. One open-addressing hash table finds a string's number in about
// constant time.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "memory/flat_array.hpp"

namespace vell::detail {

class StringTable {
 public:
  // The number of the string equal to `text`, adding it when it is new.
  std::uint32_t intern(std::string_view text);

  // Interning in runs, for a table larger than the cache: each string's
  // hash is taken and its slot fetched (`expect`) as the string is met, and
  // the run is numbered (`internRun`) once up to kRunLength strings have been
  // met, by when their slots have come from memory. The numbers are those
  // `intern` would give the same strings one after another.
  static constexpr std::size_t kRunLength = 32;
  static std::uint32_t hash(std::string_view text);
  void expect(std::uint32_t hash) const;
  void internRun(const std::string_view* texts, const std::uint32_t* hashes, std::size_t count,
                 std::uint32_t* ids);

  // The number of the string equal to `text` (whose hash is `hash`), or
  // kAbsent. It only reads the table, so threads may ask at once.
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
  std::uint32_t find(std::string_view text, std::uint32_t hash) const;

  // Adds `count` strings known to be new, of `bytes` in all, without
  // indexing them, for strings added once no string is looked up any more:
  // after it, only fillAdded and closeIndex. The numbers from the one
  // returned are theirs; each is copied in by fillAdded, which threads may
  // call at once for different strings. Nothing (and the table overflowed)
  // when the store cannot hold them.
  std::optional<std::uint32_t> addUnindexedRoom(std::size_t count, std::uint64_t bytes);
  // Copies `text` in as string `id` of the room, starting `start` bytes
  // into the store: the strings before it in the room take exactly the
  // bytes before `start`.
  void fillAdded(std::uint32_t id, std::uint64_t start, std::string_view text) {
    if (!text.empty()) std::memcpy(store_.data() + start, text.data(), text.size());
    starts_[id + 1] = std::uint32_t(start + text.size());
  }

  // How much of the text the strings so far came from: `done` bytes of
  // about `total` (0: unknown). Once the index outgrows the cache, growing
  // it goes straight to the size the whole text will want at this rate, up
  // to 64 times at a step, so that a text of millions of distinct strings
  // does not lay out and fill each size in between.
  void expectShare(std::uint64_t done, std::uint64_t total) {
    bytesDone_ = done;
    bytesTotal_ = total;
  }

  // Gives back the memory that finds a string's number, once every string
  // has been added; `intern` is not called after it.
  void closeIndex();

  // True once the distinct strings passed the store's limit (4 GiB) in all:
  // no file can hold them, so they are no longer kept and every number
  // given is 0.
  bool overflowed() const { return overflowed_; }

  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::string_view at(std::uint32_t id) const {
    return {store_.data() + starts_[id], std::size_t(starts_[id + 1] - starts_[id])};
  }
  // Where string `id` starts in the store: the sum of the lengths before it.
  std::uint32_t startOf(std::uint32_t id) const { return starts_[id]; }
  // The length of all strings together.
  std::uint64_t storedBytes() const { return starts_.back(); }

  // The most the store holds: its starts are 32 bits, and a pool of more
  // bytes than that does not fit in a file anyway. Tests set less.
  static constexpr std::uint64_t kMaxStoredBytes = 0xFFFFFFFFull;
  explicit StringTable(std::uint64_t maxStoredBytes = kMaxStoredBytes)
      : maxStoredBytes_(maxStoredBytes) {
    starts_.push_back(0);
  }

 private:
  void grow();
  std::uint32_t place(std::string_view text, std::uint32_t hash);
  std::uint32_t keep(std::string_view text);

  // A slot keeps 32 bits of its string's hash: they place it (low bits) and
  // tell most other strings from it without reading it, and growing the
  // table never reads the strings again.
  struct Slot {
    std::uint32_t idPlusOne;  // 0: empty
    std::uint32_t hash;
  };
  FlatArray<Slot> slots_{PageUse::atRandom};
  std::size_t mask_ = 0;
  std::size_t fullAt_ = 0;  // the number of strings that makes the table grow
  // String i is store_[starts_[i], starts_[i + 1]); 4 bytes a string and
  // its bytes, nothing else.
  FlatArray<char> store_;
  FlatArray<std::uint32_t> starts_;
  std::uint64_t maxStoredBytes_;
  std::uint64_t bytesDone_ = 0;
  std::uint64_t bytesTotal_ = 0;
  bool overflowed_ = false;
};

}  // namespace vell::detail
