// POSIX side of the file layer.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "files.hpp"

namespace vell::platform {

std::size_t fileSizeHint(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return 0;
  return static_cast<std::size_t>(info.st_size);
}

bool isSameFile(std::FILE* file, const std::string& otherName) {
  struct stat open = {}, other = {};
  if (fstat(fileno(file), &open) != 0 || stat(otherName.c_str(), &other) != 0) return false;
  return open.st_dev == other.st_dev && open.st_ino == other.st_ino;
}

void truncateToEmpty(std::FILE* file) {
  // A device such as /dev/full cannot be truncated; there is nothing to undo then.
  if (ftruncate(fileno(file), 0) != 0) return;
}

namespace {
// Gives the system advice about the whole pages within a range.
void adviseWholePages(void* bytes, std::size_t size, int advice) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t alignedBegin = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t alignedEnd = (begin + size) & ~(page - 1);
  if (alignedEnd > alignedBegin) {
    madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin, advice);
  }
}
}  // namespace

void preferLargePages(void* bytes, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  adviseWholePages(bytes, size, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
#endif
}

void releasePages(void* bytes, std::size_t size) { adviseWholePages(bytes, size, MADV_DONTNEED); }

}  // namespace vell::platform
