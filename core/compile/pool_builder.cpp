#include "pool_builder.hpp"

#include <vector>

#include "binary_writer.hpp"
#include "shared/console.hpp"
#include "shared/messages.hpp"

namespace vell {

namespace {
std::uint32_t internChecked(StringPool& pool, std::string_view text) {
  std::uint32_t offset = intern(pool, text);
  if (pool.nextOffset > kMaxBinaryFileSize) fatalStop(msg::kTooLarge, Layout::spaced);
  return offset;
}
}  // namespace

void buildStringPool(Group& root, StringPool& pool) {
  // Pre-order with an explicit stack: children are pushed last to first so
  // the first child comes off first.
  std::vector<Group*> pending{&root};
  while (!pending.empty()) {
    Group& group = *pending.back();
    pending.pop_back();
    group.nameOffset = internChecked(pool, group.name);
    group.keyOffsets.reserve(group.keys.size());
    group.valueOffsets.reserve(group.keys.size());
    for (std::size_t i = 0; i < group.keys.size(); ++i) {
      group.keyOffsets.push_back(internChecked(pool, group.keys[i]));
      group.valueOffsets.push_back(internChecked(pool, group.values[i]));
    }
    for (auto child = group.children.rbegin(); child != group.children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
}

}  // namespace vell
