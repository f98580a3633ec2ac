#pragma once
// Reads a binary file (held whole in memory) back into a string pool and the
// shape of a Group tree with file offsets.
//
// The file is untrusted: every position is checked in 64 bits before it is
// used and nothing is read outside the file. Files the format cannot describe
// stop with "Error: Input file is damaged (REASON)".

#include <cstdint>
#include <string_view>

#include "shared/group.hpp"
#include "shared/string_pool.hpp"

namespace vell {

// Fills `pool` with every zero-terminated string from the pool start (the
// word at offset 8) to the end of the file, each with its file offset; the
// strings are views into `file`. Stops on an empty or damaged file; a pool
// without strings is returned empty for the caller to report.
void readStringPool(std::string_view file, StringPool& pool);

// Reads the group records from offset 8 up to `poolStart`, placing each
// record by comparing its position with the sibling and child links of the
// records before it. Stops on a record that runs into the pool or a root that
// claims a sibling.
void readGroupRecords(std::string_view file, Group& root, std::uint32_t poolStart);

// Both of the above in order, stopping with "Error: No entries in output
// file" when the pool holds no string.
void readBinaryFile(std::string_view file, StringPool& pool, Group& root);

}  // namespace vell
