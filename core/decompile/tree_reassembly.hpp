#pragma once
// Puts the texts back into a tree read from a binary file: every name, key
// and value is looked up by its file offset in the pool. An offset that names
// no string gives the empty text.

#include "shared/group.hpp"
#include "shared/string_pool.hpp"

namespace vell {

void reassembleTree(Group& root, const StringPool& pool);

}  // namespace vell
