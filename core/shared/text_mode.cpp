#include "text_mode.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vell {

namespace {

constexpr char kEndByte = 0x1A;

// The bytes from `read` to `stop` without their carriage returns, stored
// from `write` on (never ahead of `read`), ending at the first end byte.
// Returns where the stored bytes end.
char* compactTail(const char* read, const char* stop, char* write) {
  for (; read < stop; ++read) {
    if (*read == kEndByte) break;
    if (*read != '\r') *write++ = *read;
  }
  return write;
}

}  // namespace

std::size_t applyTextModeOnRead(char* bytes, std::size_t size) {
  const char* read = bytes;
  const char* const stop = bytes + size;
  char* write = bytes;
#if defined(__SSE2__) || defined(_M_X64)
  // Sixteen bytes at a time: a block without either byte is moved whole (the
  // store ends at or before the block's end, so it only overwrites bytes
  // already loaded), and each carriage return costs one more move.
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i endByte = _mm_set1_epi8(kEndByte);
  while (stop - read >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(read));
    const unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, endByte)));
    if (ends != 0)
      return std::size_t(compactTail(read, read + std::countr_zero(ends), write) - bytes);
    unsigned returns = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, carriageReturn)));
    if (returns == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(write), block);
      write += 16;
      read += 16;
      continue;
    }
    // Move each run before a carriage return, then step over the carriage
    // return. Once the text has shrunk by 16 bytes or more, a run is moved
    // with one 16-byte load and store: the store runs past the run only into
    // bytes already read, which later runs overwrite.
    const char* blockStart = read;
    while (returns != 0) {
      const char* carriage = blockStart + std::countr_zero(returns);
      if (read - write >= 16 && stop - read >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(read)));
      } else {
        std::memmove(write, read, std::size_t(carriage - read));
      }
      write += carriage - read;
      read = carriage + 1;
      returns &= returns - 1;
    }
  }
#endif
  return std::size_t(compactTail(read, stop, write) - bytes);
}

}  // namespace vell
