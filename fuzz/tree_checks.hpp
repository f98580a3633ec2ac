#pragma once
// Properties of trees that the fuzz targets check. Every walk uses an
// explicit stack, like the stages themselves.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/group.hpp"

namespace vell::fuzzing {

inline bool holdsAnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// True when the text the writer makes of this tree reads back as the very
// same tree. Bytes that text mode or the line grammar cannot carry break
// that: a line feed, carriage return, 0x1A or zero byte anywhere (a zero byte
// also cuts the string in the binary pool); a space in the root's name (only
// its first word is read back); a brace in a key or value (the line turns
// into an opening or closing line); an "=" in a key (the line splits there).
inline bool textReadsBackExactly(const Group& root) {
  using namespace std::string_view_literals;
  constexpr std::string_view kNeverCarried = "\n\r\x1A\0"sv;
  if (holdsAnyOf(root.name, " ")) return false;
  std::vector<const Group*> pending{&root};
  while (!pending.empty()) {
    const Group& group = *pending.back();
    pending.pop_back();
    if (holdsAnyOf(group.name, kNeverCarried)) return false;
    for (std::string_view key : group.keys) {
      if (holdsAnyOf(key, kNeverCarried) || holdsAnyOf(key, "{}=")) return false;
    }
    for (std::string_view value : group.values) {
      if (holdsAnyOf(value, kNeverCarried) || holdsAnyOf(value, "{}")) return false;
    }
    for (const Group& child : group.children) pending.push_back(&child);
  }
  return true;
}

// What a string becomes after a trip through the binary pool: it ends at its
// first zero byte.
inline std::string_view cutAtZero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// True when `decoded` (read back from a binary file) has the shape, names,
// keys and values of `original` (the tree that was written), strings cut at
// their first zero byte, and every decoded group's lists agree in length.
inline bool sameTreeThroughBinary(const Group& original, const Group& decoded) {
  std::vector<std::pair<const Group*, const Group*>> pending{{&original, &decoded}};
  while (!pending.empty()) {
    auto [a, b] = pending.back();
    pending.pop_back();
    if (cutAtZero(a->name) != b->name) return false;
    if (a->keys.size() != b->keys.size() || b->values.size() != b->keys.size() ||
        b->keyOffsets.size() != b->keys.size() || b->valueOffsets.size() != b->keys.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a->keys.size(); ++i) {
      if (cutAtZero(a->keys[i]) != b->keys[i] || cutAtZero(a->values[i]) != b->values[i]) {
        return false;
      }
    }
    if (a->children.size() != b->children.size()) return false;
    for (std::size_t i = 0; i < a->children.size(); ++i) {
      pending.push_back({&a->children[i], &b->children[i]});
    }
  }
  return true;
}

}  // namespace vell::fuzzing
