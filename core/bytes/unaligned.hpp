#pragma once
// Words read from any byte position, for code that scans texts a word at a
// time. memcpy keeps them well-defined; compilers turn each into one load.

#include <cstdint>
#include <cstring>

namespace vell::detail {

inline std::uint64_t loadWord64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline std::uint32_t loadWord32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace vell::detail
