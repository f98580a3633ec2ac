#pragma once
// Groups in document order (pre-order), each known by where its subtree
// ends: the one walk that finds every group's parent and depth from those
// ends, for the binary writer's links and the document's index alike.

#include <cstdint>
#include <vector>

namespace vell::detail {

inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

// Calls visit(id, parent, depth) for groups 0 .. count - 1, where
// `endOf(id)` is one past the last group of id's subtree. The groups still
// open when a group begins are its ancestors; the last of them is its parent
// (kNoParent for the root). Only groups with children are kept open: a leaf
// would close again before the next group.
template <typename EndOf, typename Visit>
void forEachInGroupOrder(std::uint32_t count, EndOf&& endOf, Visit&& visit) {
  std::vector<std::uint32_t> open;
  for (std::uint32_t id = 0; id < count; ++id) {
    while (!open.empty() && endOf(open.back()) <= id) open.pop_back();
    visit(id, open.empty() ? kNoParent : open.back(), std::uint32_t(open.size()));
    if (endOf(id) > id + 1) open.push_back(id);
  }
}

}  // namespace vell::detail
