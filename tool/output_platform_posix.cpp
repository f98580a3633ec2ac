// POSIX side of the output layer of `vell`.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "output_platform.hpp"
#include "vell/files.hpp"

namespace vell::tool::platform {

std::string followLinks(const std::string& name) {
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  // A link whose target does not exist yet is left as it is: writing then
  // replaces the link itself.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(name.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : name;
}

OutputState inspectOutput(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return OutputState::missing;
  if (S_ISDIR(info.st_mode)) return OutputState::directory;
  if (!S_ISREG(info.st_mode)) return OutputState::special;
  return access(name.c_str(), W_OK) == 0 ? OutputState::regular : OutputState::readOnly;
}

bool isDirectory(const std::string& name) { return inspectOutput(name) == OutputState::directory; }

std::FILE* createNewFile(const std::string& name, const std::string& modelName) {
  // Mode 0666 narrowed by the umask, as the programs' fopen gives a new file.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat model {};
  if (stat(modelName.c_str(), &model) == 0 && S_ISREG(model.st_mode)) {
    // The file that is replaced keeps its permissions. Failing to copy them
    // is not a reason to refuse the output.
    (void)fchmod(fd, model.st_mode & 07777);
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(name.c_str());
  }
  return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool syncFile(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  // A file system that cannot sync (EINVAL) has nothing more to make durable.
  return fsync(fileno(file)) == 0 || errno == EINVAL;
}

void syncFolderOf(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] != '/') --end;
  std::string folder = end == 0 ? std::string(".") : name.substr(0, end);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::string reasonText(int error) { return systemErrorText(SystemError{error}); }

unsigned long processNumber() { return static_cast<unsigned long>(getpid()); }

void useBinaryStandardStreams() {}

bool isPathSeparator(char c) { return c == '/'; }

}  // namespace vell::tool::platform
