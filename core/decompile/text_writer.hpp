#pragma once
// Writes a tree as a text source: "XMLB " and the root's opening line, then
// every group as its opening line, its attribute lines, its children (each
// followed by an empty line) and its closing line, indented 3 spaces per
// level. Every line feed, also one inside a name, key or value, is written as
// carriage return + line feed.

#include <cstddef>

#include "shared/group.hpp"
#include "shared/output_buffer.hpp"

namespace vell {

void writeTextSource(OutputBuffer& out, const Group& root);

// One group with its whole subtree, at the given depth.
void writeGroupText(OutputBuffer& out, const Group& group, std::size_t depth);

// Texts are copied into the output either the portable way or, on processors
// that have the vector instructions for it, a wider way; both give the same
// bytes, and the wide way is taken whenever it is available. For tests that
// check each way: whether the wide way is available, and writing one group
// with the wide way (when available) or the portable way.
bool wideTextCopyAvailable();
void writeGroupText(OutputBuffer& out, const Group& group, std::size_t depth, bool wide);

}  // namespace vell
