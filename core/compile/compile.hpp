#pragma once
// What compiling does once the text has been read: the pool laid out, the
// file's size checked, and the file written. Every reader of a tree (the
// text reader, the tree builder) ends here.

#include <optional>

#include "text_tree.hpp"
#include "vell/fault.hpp"
#include "vell/stream.hpp"

namespace vell::detail {

// The string index is closed first: its room goes to the pool's layout.
std::optional<Fault> writeCompiled(TextTree& tree, ByteSink& sink);

}  // namespace vell::detail
