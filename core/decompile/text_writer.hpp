#pragma once
// Writes an indexed binary file as a text source: "XMLB " and the root's
// opening line, then every group as its opening line, its attribute lines,
// its children (each followed by an empty line) and its closing line,
// indented 3 spaces per level. Every line feed, also one inside a name, key
// or value, is written as carriage return + line feed.

#include <cstdint>

#include "binary_index.hpp"
#include "output/output_buffer.hpp"

namespace vell::detail {

// False when the buffer's sink failed.
bool writeTextSource(const BinaryIndex& index, OutputBuffer& out);

// The exact number of bytes writeTextSource writes for the file, found
// without writing it: a sink in memory sets aside room for the whole text at
// once, or refuses a text that could never fit before any of it is made.
std::uint64_t textSourceSize(const BinaryIndex& index);

}  // namespace vell::detail
