#pragma once
// Little-endian words read from and stored at any byte position: the binary file's words,
// and the words that hashing and scanning take from texts. memcpy keeps them
// well-defined; compilers turn each into one load (and a byte swap on a
// big-endian processor).

#include <bit>
#include <cstdint>
#include <cstring>

namespace vell::detail {

inline std::uint32_t loadLittleEndian32(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
  }
  return word;
}

inline void storeLittleEndian32(char* at, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
  }
  std::memcpy(at, &word, sizeof word);
}

inline std::uint64_t loadLittleEndian64(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = std::uint64_t(loadLittleEndian32(at)) | std::uint64_t(loadLittleEndian32(at + 4)) << 32;
  }
  return word;
}

}  // namespace vell::detail
