#pragma once
// The bytes that decide a text line's kind, found 64 at a time: a block of
// text becomes one bit mask per byte value, bit i standing for byte i, and
// which lines hold a byte follows from the masks without visiting the lines
// one by one. Sixteen bytes are compared at once where SSE2 is there.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/simd.hpp"

namespace vell::detail {

struct LineMarks {
  std::uint64_t feeds = 0;
  std::uint64_t opens = 0;   // "{"
  std::uint64_t closes = 0;  // "}"
  std::uint64_t equals = 0;  // "="
};

inline constexpr std::size_t kMarkBlock = 64;

// The marks of the kMarkBlock bytes at `block`.
inline LineMarks lineMarksOf(const char* block) {
  LineMarks marks;
#if VELL_SSE2
  for (unsigned i = 0; i < kMarkBlock; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    const auto maskOf = [&](char byte) {
      return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte)))))
             << i;
    };
    marks.feeds |= maskOf('\n');
    marks.opens |= maskOf('{');
    marks.closes |= maskOf('}');
    marks.equals |= maskOf('=');
  }
#else
  for (unsigned i = 0; i < kMarkBlock; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (block[i]) {
      case '\n': marks.feeds |= bit; break;
      case '{': marks.opens |= bit; break;
      case '}': marks.closes |= bit; break;
      case '=': marks.equals |= bit; break;
      default: break;
    }
  }
#endif
  return marks;
}

// The marks of the `count` (fewer than kMarkBlock) bytes at `bytes`: the
// rest of the block stands for bytes that mark nothing.
inline LineMarks lineMarksOfLast(const char* bytes, std::size_t count) {
  char block[kMarkBlock] = {};
  std::memcpy(block, bytes, count);
  return lineMarksOf(block);
}

// The number of bits set. The processor's own count is not among the
// instructions every x86-64 processor has, and the library's call that
// stands in for it costs more than these few steps.
inline int bitCount(std::uint64_t bits) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(_M_X64) || defined(__i386__))
  return std::popcount(bits);
#else
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((bits * 0x0101010101010101u) >> 56);
#endif
}

// The line feeds of a block whose lines hold a byte of `marks`, for lines
// split at `feeds`. `carry` comes in set when the line the block starts in
// began in an earlier block and holds such a byte there, and goes out set
// when the line left open at the block's end holds one.
//
// Adding `marks` to the bits that are not line feeds sends a carry from each
// marked byte up its line, through the bits of the line's other bytes, to
// the line feed that ends it, which it sets; it stops there.
inline std::uint64_t feedsOfLinesHolding(std::uint64_t marks, std::uint64_t feeds, bool& carry) {
  const std::uint64_t others = ~feeds;
  std::uint64_t sum = marks + others;
  bool out = sum < marks;
  sum += std::uint64_t(carry);
  out = out || sum < std::uint64_t(carry);
  carry = out;
  return sum & feeds;
}

}  // namespace vell::detail
