#pragma once
// The binary file's layout: an 8-byte header, then one record per group in
// pre-order (nameOffset, nextSiblingOffset, firstChildOffset,
// attributeCount, then a keyOffset/valueOffset pair per attribute; all
// little-endian 32-bit words), then the pool of zero-terminated strings.
// Offsets count from the start of the file.

#include <cstdint>
#include <string_view>

#include "bytes/unaligned.hpp"

namespace vell::detail {

// Every number in the file is one little-endian word of this many bytes.
inline constexpr std::uint64_t kWordSize = 4;

inline constexpr std::uint32_t kHeaderWord0 = 0x000011B1u;
inline constexpr std::uint32_t kHeaderWord1 = 0x00000001u;
inline constexpr std::uint64_t kHeaderSize = 8;

// The two header words as the compiler writes them, into `at`.
inline void storeHeader(char* at) {
  storeLittleEndian32(at, kHeaderWord0);
  storeLittleEndian32(at + kWordSize, kHeaderWord1);
}

// Whether `bytes` start with the two header words the compiler writes.
inline bool startsWithHeader(std::string_view bytes) {
  return bytes.size() >= kHeaderSize && loadLittleEndian32(bytes.data()) == kHeaderWord0 &&
         loadLittleEndian32(bytes.data() + kWordSize) == kHeaderWord1;
}

// A record's fixed words, by their offset inside the record.
inline constexpr std::uint64_t kRecordName = 0;
inline constexpr std::uint64_t kRecordNextSibling = 4;
inline constexpr std::uint64_t kRecordFirstChild = 8;
inline constexpr std::uint64_t kRecordAttributeCount = 12;
inline constexpr std::uint64_t kRecordFixedSize = 16;
// An attribute pair's words, by their offset inside the pair.
inline constexpr std::uint64_t kPairKey = 0;
inline constexpr std::uint64_t kPairValue = 4;
inline constexpr std::uint64_t kPairSize = 8;

// A record's size: its fixed words and `pairs` attribute pairs.
inline constexpr std::uint64_t recordBytes(std::uint64_t pairs) {
  return kRecordFixedSize + kPairSize * pairs;
}
// The pairs a reader takes for an attribute count: a count with its top bit
// set (negative as a signed word) reads none.
inline constexpr std::uint64_t pairsOf(std::uint32_t count) {
  return std::int32_t(count) > 0 ? count : 0;
}

// The first record starts right after the header and its first word, the
// root's name, is the pool's first string: that word tells where the pool
// starts. A file shorter than the header and that word is damaged.
inline constexpr std::uint64_t kPoolStartWord = kHeaderSize + kRecordName;
inline constexpr std::uint64_t kSmallestFileSize = kPoolStartWord + kWordSize;

// The link of a record without a next sibling or first child.
inline constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
// Offsets are 32-bit words: a file may be at most this long.
inline constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;

// Whether records of this many bytes in all still leave a file its offsets
// can address: checked as a tree is read, long before its pool is laid out.
inline constexpr bool recordsFit(std::uint64_t recordBytes) {
  return recordBytes <= kMaxFileSize - kHeaderSize;
}

}  // namespace vell::detail
