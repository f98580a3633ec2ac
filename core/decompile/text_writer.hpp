#pragma once
// Writes a binary file as a text source as its groups are walked: the
// keyword and the root's opening line, then every group as its opening line,
// its attribute lines, its children (each followed by an empty line) and its
// closing line, indented 3 spaces per level. Every line feed, also one
// inside a name, key or value, is written as carriage return + line feed.

#include <cstdint>
#include <memory>
#include <optional>

#include "binary_walk.hpp"
#include "output/output_buffer.hpp"

namespace vell::detail {

// Writes the text of a file as it is walked. The fault, if any, is the walk's
// (nothing when the file has been found sound), told after the text of the
// groups before it; a failed write is left to the buffer to tell.
std::optional<Fault> writeTextSource(const BinaryFile& file, OutputBuffer& out);

// The same through a buffer of its own to `sink`: the fault is the walk's,
// else, after a failed write, the sink's.
std::optional<Fault> writeTextSourceTo(const BinaryFile& file, ByteSink& sink);

// What writeTextSource tells the walk of: each group it is told of is
// written to `out`, and each closing line.
std::unique_ptr<GroupVisitor> textWriter(const BinaryFile& file, OutputBuffer& out);

// Walks the file as decompiling does, with the fault decompiling reports,
// and gives the exact number of bytes writeTextSource writes for it, found
// without writing it: a sink in memory sets aside room for the whole text
// at once, or refuses a text that could never fit before any of it is made.
std::optional<Fault> measureTextSource(const BinaryFile& file, std::uint64_t& size);

}  // namespace vell::detail
