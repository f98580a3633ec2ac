// POSIX side of the file layer.
#include <sys/stat.h>
#include <unistd.h>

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

bool isRegularFile(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace vell::platform
