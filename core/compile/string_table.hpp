#pragma once
// The distinct strings of a text source, numbered 0, 1, 2... in the order
// they are first met. Each is copied once into blocks of the table's own, so
// the text may be read piece by piece and each piece reused; the copies lie
// close together, which also keeps the comparisons in the cache. One
// open-addressing hash table finds a string's number in about constant time.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vell::detail {

class StringTable {
 public:
  // The number of the string equal to `text`, adding it when it is new.
  std::uint32_t intern(std::string_view text);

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
  std::vector<const char*> strings_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t fullAt_ = 0;  // the number of strings that makes the table grow
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace vell::detail
