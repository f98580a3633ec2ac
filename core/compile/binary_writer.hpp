#pragma once
// Lays out and writes the binary file of a TextTree: an 8-byte header, one
// record per group in document order, then the string pool.

#include <cstdint>
#include <optional>

#include "format/layout.hpp"
#include "memory/flat_array.hpp"
#include "output/output_buffer.hpp"
#include "text_tree.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

// Where each string lies in the pool. Strings are placed in the order they
// are first met walking the groups in document order, each group's name
// before its attributes, each key before its value.
struct PoolLayout {
  // When the strings are first met in number order, a string's offset is
  // its start in the table's store plus one zero byte for each string
  // before it, and `offsets` stays empty.
  bool inNumberOrder = false;
  FlatArray<std::uint32_t> offsets;    // by string number, from the pool's start
  std::uint64_t size = 0;              // bytes, a zero byte after each string
  std::uint64_t recordAreaSize = 0;
};

// Whether a file of this record area and pool can be addressed with 32-bit
// offsets. Sums in 64 bits, so nothing wraps.
inline bool fitsInFile(std::uint64_t recordAreaSize, std::uint64_t poolSize) {
  return recordAreaSize <= kMaxFileSize && poolSize <= kMaxFileSize &&
         kHeaderSize + recordAreaSize + poolSize <= kMaxFileSize;
}

// Fails with tooLarge when the file would pass what 32-bit offsets address.
std::optional<Fault> layOutPool(const TextTree& tree, PoolLayout& pool);

// The whole file; the tree is not changed.
void writeBinaryFile(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out);

}  // namespace vell::detail
