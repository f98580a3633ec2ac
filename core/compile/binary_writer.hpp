#pragma once
// Writes the binary file: an 8-byte header, one record per group in
// pre-order, then the string pool.
//
// Record: nameOffset, nextSiblingOffset, firstChildOffset, attributeCount,
// then a keyOffset/valueOffset pair per attribute; all little-endian 32-bit
// words. 0xFFFFFFFF marks a missing sibling or child.

#include <cstdint>

#include "shared/group.hpp"
#include "shared/output_buffer.hpp"
#include "shared/string_pool.hpp"

namespace vell {

inline constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
inline constexpr std::uint64_t kHeaderSize = 8;
inline constexpr std::uint64_t kMaxBinaryFileSize = 0xFFFFFFFFull;

void writeHeader(OutputBuffer& out);

// Adds the size of the records of the group's whole subtree to `total`.
void countRecordBytes(const Group& group, std::uint64_t& total);

// Header + records + pool, in 64 bits; the caller refuses anything above
// kMaxBinaryFileSize before writing.
std::uint64_t binaryFileSize(std::uint64_t recordAreaSize, std::uint64_t poolSize);

// Writes the records of the root's whole tree starting at `position` (8),
// turning every pool-relative offset in the tree into a file offset in place
// (a tree is therefore written once). Advances `position` past the records.
void writeGroupRecord(OutputBuffer& out, Group& root, std::uint32_t recordAreaSize,
                      std::uint32_t& position);

void writeStringPool(OutputBuffer& out, const StringPool& pool);

// The record area's size for a tree whose pool is built; stops with "Error:
// Output file would exceed 4 GiB" when the whole file would not fit 32-bit offsets.
std::uint32_t recordAreaSizeOrStop(const Group& root, const StringPool& pool);

// The whole file: header, records (offsets in the tree become file offsets)
// and pool.
void writeBinaryFile(OutputBuffer& out, Group& root, const StringPool& pool,
                     std::uint32_t recordAreaSize);

}  // namespace vell
