// POSIX side of the file layer.
#include <sys/stat.h>
#include <unistd.h>

#include "platform.hpp"
#include "vell/files.hpp"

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

long long tell(std::FILE* file) {
  struct stat info {};
  // Only a regular file seeks reliably; a pipe may report a position it cannot go back to.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(ftello(file));
}

bool seek(std::FILE* file, long long position) {
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

std::string errnoText(int error) { return systemErrorText(SystemError{error}); }

}  // namespace vell::platform
