#include "group.hpp"

#include <utility>

namespace vell {

void Group::copyOwnMembers(const Group& other) {
  keys = other.keys;
  values = other.values;
  name = other.name;
  depth = other.depth;
  keyOffsets = other.keyOffsets;
  valueOffsets = other.valueOffsets;
  nameOffset = other.nameOffset;
}

Group::Group(const Group& other) { *this = other; }

Group& Group::operator=(const Group& other) {
  if (this == &other) return *this;
  // Copy into a fresh tree first so that assigning a group from inside its own
  // subtree works, then take it over.
  Group copy;
  copy.copyOwnMembers(other);
  struct Pending {
    const Group* source;
    Group* target;
  };
  std::vector<Pending> pending{{&other, &copy}};
  while (!pending.empty()) {
    Pending next = pending.back();
    pending.pop_back();
    // Reserved up front, so the targets handed out below never move.
    next.target->children.reserve(next.source->children.size());
    for (const Group& child : next.source->children) {
      Group& target = next.target->children.emplace_back();
      target.copyOwnMembers(child);
      if (!child.children.empty()) pending.push_back({&child, &target});
    }
  }
  return *this = std::move(copy);
}

Group& Group::operator=(Group&& other) noexcept {
  if (this == &other) return *this;
  // `other` may lie inside this group's own subtree: take it over first and
  // free the old subtree only afterwards.
  Group old;
  old.children = std::move(children);
  children = std::move(other.children);
  keys = std::move(other.keys);
  values = std::move(other.values);
  name = other.name;
  depth = other.depth;
  keyOffsets = std::move(other.keyOffsets);
  valueOffsets = std::move(other.valueOffsets);
  nameOffset = other.nameOffset;
  return *this;
}

Group::~Group() { releaseChildren(); }

// Frees the subtree level by level: every list is emptied of grandchildren
// before it is destroyed, so no destructor call ever nests.
void Group::releaseChildren() noexcept {
  if (children.empty()) return;
  std::vector<std::vector<Group>> lists;
  lists.push_back(std::move(children));
  children.clear();
  while (!lists.empty()) {
    std::vector<Group> list = std::move(lists.back());
    lists.pop_back();
    for (Group& child : list) {
      if (!child.children.empty()) lists.push_back(std::move(child.children));
    }
  }
}

}  // namespace vell
