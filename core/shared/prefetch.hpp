#pragma once
// A hint that bytes are read soon: walks over a large tree wait on memory
// far more than they compute, and asking ahead hides part of that wait.

#include <cstddef>

namespace vell {

// Every 64-byte line of [bytes, bytes + size). Only a hint: it reads nothing.
inline void prefetchBytes(const void* bytes, std::size_t size) {
#if defined(__GNUC__) || defined(__clang__)
  const char* first = static_cast<const char*>(bytes);
  const char* last = first + (size == 0 ? 0 : size - 1);
  for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
  __builtin_prefetch(last);
#else
  (void)bytes;
  (void)size;
#endif
}

}  // namespace vell
