#pragma once
// A text source read into flat arrays: the groups in document order
// (pre-order), the attributes of each group as one run, and the distinct
// strings, numbered in the order they were first met.

#include <cstdint>

#include "memory/flat_array.hpp"
#include "string_table.hpp"

namespace vell::detail {

struct TextGroup {
  std::uint32_t name;            // string number
  std::uint32_t firstAttribute;  // the group's attributes are
  std::uint32_t attributeCount;  //   attributes[first, first + count)
  std::uint32_t end;             // one past the last group of its subtree
};

struct TextAttribute {
  std::uint32_t key;  // string numbers
  std::uint32_t value;
};

struct TextTree {
  FlatArray<TextGroup> groups;  // groups[0] is the root
  FlatArray<TextAttribute> attributes;
  StringTable strings;
};

}  // namespace vell::detail
