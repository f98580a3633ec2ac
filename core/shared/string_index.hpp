#pragma once
// An open-addressing hash index over a list of strings held elsewhere: finds
// the position of a string equal to a given text in about constant time.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vell {

class StringIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position in `strings` of the string equal to `text`, or npos. After
  // npos, the caller may append `text` to `strings` and call `addLast`.
  std::size_t find(const std::vector<std::string_view>& strings, std::string_view text);
  // Indexes the last entry of `strings`, the text the last `find` missed.
  void addLast(const std::vector<std::string_view>& strings);

 private:
  // Builds the index anew over all of `strings`, with room for one more.
  void rebuild(const std::vector<std::string_view>& strings);

  struct Slot {
    std::uint32_t indexPlusOne;  // 0: empty
    std::uint32_t hashTag;       // upper bits of the string's hash
  };
  std::vector<Slot> slots_;
  // How many entries of `strings` the slots cover; strings appended without
  // `addLast` are indexed by the next `find`.
  std::size_t covered_ = 0;
  std::size_t missedSlot_ = 0;
  std::uint32_t missedTag_ = 0;
};

}  // namespace vell
