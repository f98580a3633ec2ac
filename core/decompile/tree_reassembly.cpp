#include "tree_reassembly.hpp"

#include <algorithm>
#include <vector>

namespace vell {

namespace {

void lookUpTexts(Group& group, const StringPool& pool) {
  group.name = stringAt(pool, group.nameOffset);
  // One key and one value per key offset; a value offset missing for one
  // (only a tree built by hand can lack it) gives the empty text.
  const std::size_t count = group.keyOffsets.size();
  const std::size_t withValue = std::min(count, group.valueOffsets.size());
  group.keys.reserve(group.keys.size() + count);
  group.values.reserve(group.values.size() + count);
  const std::uint32_t* keyOffsets = group.keyOffsets.data();
  for (std::size_t i = 0; i < count; ++i) group.keys.push_back(stringAt(pool, keyOffsets[i]));
  const std::uint32_t* valueOffsets = group.valueOffsets.data();
  for (std::size_t i = 0; i < withValue; ++i) {
    group.values.push_back(stringAt(pool, valueOffsets[i]));
  }
  group.values.resize(group.values.size() + (count - withValue));
}

}  // namespace

void reassembleTree(Group& root, const StringPool& pool) {
  // Groups are visited in file order, parents before children and children
  // first to last: the order the binary reader made them in, and so mostly
  // the order in which they lie in memory.
  struct Frame {
    Group* group;
    std::size_t nextChild;
  };
  std::vector<Frame> stack{{&root, 0}};
  lookUpTexts(root, pool);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.nextChild == top.group->children.size()) {
      stack.pop_back();
      continue;
    }
    Group& child = top.group->children[top.nextChild++];
    lookUpTexts(child, pool);
    if (!child.children.empty()) stack.push_back({&child, 0});
  }
}

}  // namespace vell
