// POSIX side of the output layer of `vell`.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "output_platform.hpp"
#include "vell/files.hpp"

namespace vell::tool::platform {

namespace {

// The folder that holds `name`, "." for a name without one.
std::string folderOf(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] != '/') --end;
  return end == 0 ? std::string(".") : name.substr(0, end);
}

// Opens `fd` as a stream; a new file gets the permissions of `modelName`
// when that is a regular file. Closes `fd` and gives null on failure.
std::FILE* streamForNewFile(int fd, const std::string& modelName) {
  struct stat model {};
  if (stat(modelName.c_str(), &model) == 0 && S_ISREG(model.st_mode)) {
    // The file that is replaced keeps its permissions. Failing to copy them
    // is not a reason to refuse the output.
    (void)fchmod(fd, model.st_mode & 07777);
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

#if defined(__linux__) && defined(O_TMPFILE)
// The name under which the process's open `fd` can be linked into a folder.
std::string openFileName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
#endif

}  // namespace

bool followLinks(const std::string& name, std::string& reached) {
  reached = name;
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
  // realpath() fails with ENOENT for a link that leads to no file and with
  // ELOOP for links in a loop.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(name.c_str(), nullptr), &std::free);
  if (!resolved) return false;
  reached = resolved.get();
  return true;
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
  std::FILE* file = streamForNewFile(fd, modelName);
  if (!file) unlink(name.c_str());
  return file;
}

#if defined(__linux__) && defined(O_TMPFILE)

std::FILE* createUnnamedFile(const std::string& name, const std::string& modelName) {
  // Mode 0666 narrowed by the umask, as for a named file. Not O_EXCL: the
  // file must be able to get a name.
  const int fd = open(folderOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // It gets its name through /proc; where that is not mounted it never could.
  struct stat link {};
  if (lstat(openFileName(fd).c_str(), &link) != 0) {
    close(fd);
    return nullptr;
  }
  return streamForNewFile(fd, modelName);
}

bool linkUnnamedFile(std::FILE* file, const std::string& name) {
  return linkat(AT_FDCWD, openFileName(fileno(file)).c_str(), AT_FDCWD, name.c_str(),
                AT_SYMLINK_FOLLOW) == 0;
}

#else

std::FILE* createUnnamedFile(const std::string&, const std::string&) { return nullptr; }

bool linkUnnamedFile(std::FILE*, const std::string&) {
  errno = ENOSYS;
  return false;
}

#endif

bool replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool syncFile(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  // A file system that cannot sync (EINVAL) has nothing more to make durable.
  return fsync(fileno(file)) == 0 || errno == EINVAL;
}

void syncFolderOf(const std::string& name) {
  const int fd = open(folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
