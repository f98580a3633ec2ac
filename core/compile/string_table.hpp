#pragma once
// The distinct strings of a text source, numbered 0, 1, 2... in the order
// they are first met. Each is copied once into blocks of the table's own, so
// the text may be read piece by piece and each piece reused; the copies lie
// close together, which also keeps the comparisons in the cache. One
// open-addressing hash table finds a string's number in about constant time.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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

  // Gives back the memory that finds a string's number, once every string
  // has been added; `intern` is not called after it.
  void closeIndex();

  std::size_t size() const { return strings_.size(); }
  std::string_view at(std::uint32_t id) const {
    const char* text = strings_[id];
    std::uint32_t length;
    std::memcpy(&length, text - 4, 4);
    if (length != kLongLength) return {text, length};
    std::uint64_t longLength;
    std::memcpy(&longLength, text - 12, 8);
    return {text, std::size_t(longLength)};
  }

  // The length word of a string of 4 GiB or more: its length is in the 8
  // bytes before that word.
  static constexpr std::uint32_t kLongLength = 0xFFFFFFFFu;

 private:
  void grow();
  std::uint32_t place(std::string_view text, std::uint32_t hash);
  const char* keep(std::string_view text);
  static const char* store(char* at, std::size_t prefix, std::string_view text);

  // A slot keeps 32 bits of its string's hash: they place it (low bits) and
  // tell most other strings from it without reading it, and growing the
  // table never reads the strings again.
  struct Slot {
    std::uint32_t idPlusOne;  // 0: empty
    std::uint32_t hash;
  };
  // Where each string's copy starts; its length lies in the 4 bytes before
  // it (8 more before those for the rare string of 4 GiB or more), so a
  // string costs 8 bytes here and 4 in its block besides its bytes.
  FlatArray<const char*> strings_;
  FlatArray<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t fullAt_ = 0;  // the number of strings that makes the table grow
  // The copies' blocks: each twice the size of the one before, up to a
  // limit, so that a small text takes little and a large one few blocks.
  std::vector<GrowableRegion> blocks_;
  std::size_t nextBlockBytes_ = std::size_t{1} << 16;
  char* free_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace vell::detail
