#pragma once
// The binary file's fixed numbers: an 8-byte header, then one record per
// group in pre-order (nameOffset, nextSiblingOffset, firstChildOffset,
// attributeCount, then a keyOffset/valueOffset pair per attribute; all
// little-endian 32-bit words), then the pool of zero-terminated strings.

#include <cstdint>

namespace vell::detail {

inline constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
inline constexpr std::uint32_t kHeaderWord0 = 0x000011B1u;
inline constexpr std::uint32_t kHeaderWord1 = 0x00000001u;
inline constexpr std::uint64_t kHeaderSize = 8;
inline constexpr std::uint64_t kRecordFixedSize = 16;
inline constexpr std::uint64_t kPairSize = 8;
// Offsets are 32-bit words: a file may be at most this long.
inline constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;

inline std::uint32_t loadWord(const char* at) {
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace vell::detail
