#pragma once
// The distinct strings of one conversion with the offset of each.
//
// Compile side: `intern` adds strings in first-met order; offsets are
// pool-relative and a hash index finds earlier strings. Decompile side: the
// binary reader fills `strings` and `offsets` (file offsets, strictly
// increasing) and `stringAt` looks them up.

#include <cstdint>
#include <string_view>
#include <vector>

#include "string_index.hpp"

namespace vell {

struct StringPool {
  std::vector<std::string_view> strings;
  std::vector<std::uint32_t> offsets;
  // Kept in 64 bits so that a pool beyond what 32-bit offsets can name is
  // seen rather than wrapped.
  std::uint64_t nextOffset = 0;

  // Compile side: finds earlier strings for `intern`.
  StringIndex index;

  // Decompile side: open-addressing index from offset to string, built once
  // by `indexOffsets` after the pool is read. Each slot holds an index + 1
  // (0 is empty) and the offset itself. Used only while it covers every entry
  // of `offsets`; otherwise `stringAt` searches `offsets` directly.
  struct Slot {
    std::uint32_t indexPlusOne;
    std::uint32_t hashTag;
  };
  std::vector<Slot> offsetSlots;
  std::size_t offsetSlotsCover = 0;
};

std::uint32_t intern(StringPool& pool, std::string_view text);

// Adds a text that the caller knows is not in the pool yet and gives its
// offset: what `intern` does for a new text, without looking for it first.
std::uint32_t appendNew(StringPool& pool, std::string_view text);

// The string whose offset equals `offset`, or the empty string.
std::string_view stringAt(const StringPool& pool, std::uint32_t offset);

// Builds the offset index that lets `stringAt` find a string in constant
// time. `offsets` must be strictly increasing, as the binary reader fills it.
void indexOffsets(StringPool& pool);

}  // namespace vell
