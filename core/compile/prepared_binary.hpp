#pragma once
// Everything a compile does before the first byte of its binary file is
// written, the way the programs do it: the text read into a tree whose strings
// live in a store (the text's pages handed over as they are read), the pool
// built by string id, and the file's size checked.

#include <cstdint>

#include "shared/byte_buffer.hpp"
#include "shared/group.hpp"
#include "shared/string_pool.hpp"
#include "text_store.hpp"

namespace vell {

struct PreparedBinary {
  TextStore store;  // the tree's and the pool's strings
  Group root;
  StringPool pool;
  std::uint32_t recordAreaSize = 0;
};

// `text` has been through text-mode reading and holds nothing usable
// afterwards. Stops through fatalStop on any fault of the text and when the
// file would exceed 4 GiB.
void prepareBinaryFile(ByteBuffer& text, PreparedBinary& prepared);

}  // namespace vell
