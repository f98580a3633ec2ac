#pragma once
// Trees as the fuzz targets compare them: every group in document order with
// its depth, name and attributes. Every walk uses an explicit stack, like the
// conversions themselves.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "vell/document.hpp"

namespace vell::fuzzing {

struct FlatGroup {
  std::size_t depth;
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  friend bool operator==(const FlatGroup&, const FlatGroup&) = default;
};
using FlatTree = std::vector<FlatGroup>;

// The tree of an open document, through its public accessors only.
inline FlatTree flatten(const Document& document) {
  FlatTree flat;
  std::vector<std::pair<ChildRange::iterator, ChildRange::iterator>> pending;
  auto visit = [&](Group group) {
    FlatGroup& out = flat.emplace_back();
    out.depth = pending.size();
    out.name = group.name();
    for (Attribute attribute : group.attributes()) {
      out.attributes.emplace_back(attribute.key, attribute.value);
    }
    const ChildRange children = group.children();
    pending.emplace_back(children.begin(), children.end());
  };
  visit(document.root());
  while (!pending.empty()) {
    auto& [next, end] = pending.back();
    if (next == end) {
      pending.pop_back();
      continue;
    }
    const Group child = *next;
    ++next;
    visit(child);
  }
  return flat;
}

inline bool holdsAnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// True when the text the writer makes of this tree reads back as the very
// same tree. Bytes that text mode or the line grammar cannot carry break
// that: a line feed, carriage return, 0x1A or zero byte anywhere; a space in
// the root's name (only its first word is read back); a brace in a key or
// value (the line turns into an opening or closing line); an "=" in a key
// (the line splits there).
inline bool textReadsBackExactly(const FlatTree& tree) {
  using namespace std::string_view_literals;
  constexpr std::string_view kNeverCarried = "\n\r\x1A\0"sv;
  if (tree.empty() || holdsAnyOf(tree.front().name, " ")) return false;
  for (const FlatGroup& group : tree) {
    if (holdsAnyOf(group.name, kNeverCarried)) return false;
    for (auto [key, value] : group.attributes) {
      if (holdsAnyOf(key, kNeverCarried) || holdsAnyOf(key, "{}=")) return false;
      if (holdsAnyOf(value, kNeverCarried) || holdsAnyOf(value, "{}")) return false;
    }
  }
  return true;
}

}  // namespace vell::fuzzing
