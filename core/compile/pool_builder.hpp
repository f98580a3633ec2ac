#pragma once
// Interns every name, key and value of a tree into the string pool in
// pre-order (a group's name, then its keys and values pair by pair, then its
// children's subtrees in order) and records pool-relative offsets in the tree.

#include "shared/group.hpp"
#include "shared/string_pool.hpp"
#include "text_store.hpp"

namespace vell {

// Stops with "Error: Output file would exceed 4 GiB" as soon as the pool
// alone no longer fits 32-bit offsets.
void buildStringPool(Group& root, StringPool& pool);

// The same for a tree whose every string was kept in `store` (read by
// readTextSourceIntoStore): the same pool and offsets, found by each string's
// id instead of by hashing it again.
void buildStringPool(Group& root, StringPool& pool, const TextStore& store);

}  // namespace vell
