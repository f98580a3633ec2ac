#pragma once
// The distinct strings of a text source, numbered 0, 1, 2... in the order
// they are first met. Each is copied once into blocks of the table's own, so
// the text may be read piece by piece and each piece reused; the copies lie
// close together, which also keeps the comparisons in the cache. One
// open-addressing hash table finds a string's number in about constant time.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vell::detail {

class StringTable {
 public:
  // The number of the string equal to `text`, adding it when it is new.
  std::uint32_t intern(std::string_view text);

  std::size_t size() const { return strings_.size(); }
  std::string_view at(std::uint32_t id) const { return strings_[id]; }

 private:
  void grow();
  std::string_view keep(std::string_view text);

  // A slot keeps 32 bits of its string's hash: they place it (low bits) and
  // tell most other strings from it without reading it, and growing the
  // table never reads the strings again.
  struct Slot {
    std::uint32_t idPlusOne;  // 0: empty
    std::uint32_t hash;
  };
  std::vector<std::string_view> strings_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace vell::detail
