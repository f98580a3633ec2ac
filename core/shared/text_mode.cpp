#include "text_mode.hpp"

#include <cstring>

namespace vell {

std::size_t applyTextModeOnRead(char* bytes, std::size_t size) {
  if (size == 0) return 0;
  if (const void* end = std::memchr(bytes, 0x1A, size)) {
    size = std::size_t(static_cast<const char*>(end) - bytes);
  }
  // Compact the text over every carriage return, moving whole runs at a time.
  const char* read = bytes;
  const char* stop = bytes + size;
  char* write = bytes;
  while (read < stop) {
    const void* cr = std::memchr(read, '\r', std::size_t(stop - read));
    const char* runEnd = cr ? static_cast<const char*>(cr) : stop;
    std::size_t run = std::size_t(runEnd - read);
    if (write != read) std::memmove(write, read, run);
    write += run;
    read = runEnd + (cr ? 1 : 0);
  }
  return std::size_t(write - bytes);
}

}  // namespace vell
