#include "pool_builder.hpp"

#include <limits>
#include <vector>

#include "binary_writer.hpp"
#include "shared/console.hpp"
#include "shared/messages.hpp"
#include "shared/prefetch.hpp"

namespace vell {

namespace {

void stopWhenPoolTooLarge(const StringPool& pool) {
  if (pool.nextOffset > kMaxBinaryFileSize) fatalStop(msg::kTooLarge, Layout::spaced);
}

// The walk itself, in pre-order with an explicit stack: children are pushed
// last to first so the first child comes off first. `offsetOf` interns one
// string and gives its offset.
template <typename OffsetOf>
void internTree(Group& root, OffsetOf offsetOf) {
  std::vector<Group*> pending{&root};
  while (!pending.empty()) {
    Group& group = *pending.back();
    pending.pop_back();
    group.nameOffset = offsetOf(group.name);
    group.keyOffsets.reserve(group.keys.size());
    group.valueOffsets.reserve(group.keys.size());
    for (std::size_t i = 0; i < group.keys.size(); ++i) {
      group.keyOffsets.push_back(offsetOf(group.keys[i]));
      group.valueOffsets.push_back(offsetOf(group.values[i]));
    }
    for (auto child = group.children.rbegin(); child != group.children.rend(); ++child) {
      pending.push_back(&*child);
      // Its first texts are fetched while the groups before it are interned.
      if (!child->keys.empty()) {
        prefetchBytes(child->keys.data(), sizeof(std::string_view));
        prefetchBytes(child->values.data(), sizeof(std::string_view));
      }
    }
  }
}

}  // namespace

void buildStringPool(Group& root, StringPool& pool) {
  internTree(root, [&pool](std::string_view text) {
    const std::uint32_t offset = intern(pool, text);
    stopWhenPoolTooLarge(pool);
    return offset;
  });
}

void buildStringPool(Group& root, StringPool& pool, const TextStore& store) {
  // Equal strings of the tree are one string of the store, so a string is new
  // to the pool exactly when its id has no offset yet.
  constexpr std::uint32_t kNotYet = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> offsetById(store.size(), kNotYet);
  internTree(root, [&](std::string_view text) {
    std::uint32_t& offset = offsetById[TextStore::idOf(text)];
    if (offset == kNotYet) {
      offset = appendNew(pool, text);
      stopWhenPoolTooLarge(pool);
    }
    return offset;
  });
}

}  // namespace vell
