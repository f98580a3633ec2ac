#pragma once
// A fast byte-string hash for the hash indexes over strings: eight bytes at a
// time, mixed by multiplication.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vell {

namespace text_hash_detail {
inline std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
}  // namespace text_hash_detail

inline std::uint64_t hashBytes(std::string_view text) {
  using text_hash_detail::load32;
  using text_hash_detail::load64;
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0x243F6A8885A308D3ull ^ (text.size() * kMul);
  const char* p = text.data();
  std::size_t n = text.size();
  while (n >= 8) {
    h = (h ^ load64(p)) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  // The last 0 to 7 bytes in at most two (possibly overlapping) loads, so
  // that every byte still counts; the length is mixed in above.
  std::uint64_t tail = 0;
  if (n >= 4) {
    tail = std::uint64_t(load32(p)) << 32 | load32(p + n - 4);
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

}  // namespace vell
