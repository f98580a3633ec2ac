#include "tree_reassembly.hpp"

#include <vector>

namespace vell {

void reassembleTree(Group& root, const StringPool& pool) {
  std::vector<Group*> pending{&root};
  while (!pending.empty()) {
    Group& group = *pending.back();
    pending.pop_back();
    group.name = stringAt(pool, group.nameOffset);
    const std::size_t count = group.keyOffsets.size();
    group.keys.reserve(group.keys.size() + count);
    group.values.reserve(group.values.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
      group.keys.push_back(stringAt(pool, group.keyOffsets[i]));
      group.values.push_back(stringAt(pool, group.valueOffsets[i]));
    }
    for (Group& child : group.children) pending.push_back(&child);
  }
}

}  // namespace vell
