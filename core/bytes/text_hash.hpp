#pragma once
// A fast byte-string hash for the hash indexes over strings: eight bytes at a
// time, mixed by multiplication.

#include <cstdint>
#include <string_view>

#include "unaligned.hpp"

namespace vell::detail {

inline std::uint64_t hashBytes(std::string_view text) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0x243F6A8885A308D3ull ^ (text.size() * kMul);
  const char* p = text.data();
  std::size_t n = text.size();
  while (n >= 8) {
    h = (h ^ loadLittleEndian64(p)) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  // The last 0 to 7 bytes in at most two (possibly overlapping) loads, so
  // that every byte still counts; the length is mixed in above.
  std::uint64_t tail = 0;
  if (n >= 4) {
    tail = std::uint64_t(loadLittleEndian32(p)) << 32 | loadLittleEndian32(p + n - 4);
  } else if (n != 0) {
    tail = std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
           std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
           std::uint64_t(static_cast<unsigned char>(p[n - 1]));
  }
  h = (h ^ tail) * kMul;
  h ^= h >> 32;
  h *= kMul;
  h ^= h >> 29;
  return h;
}

}  // namespace vell::detail
