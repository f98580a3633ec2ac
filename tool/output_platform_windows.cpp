// Windows side of the output layer of `vell`. Names are passed to the
// system's narrow ("A") functions, as the shared file layer's fopen does, so
// that both see the same file for the same name.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cstdio>

#include "output_platform.hpp"

namespace vell::tool::platform {

std::string followLinks(const std::string& name) { return name; }

OutputState inspectOutput(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Device names such as NUL have no attributes but open all the same.
    HANDLE handle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return OutputState::missing;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_DISK ? OutputState::regular : OutputState::special;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OutputState::directory;
  if (attributes & FILE_ATTRIBUTE_READONLY) return OutputState::readOnly;
  return OutputState::regular;
}

bool isDirectory(const std::string& name) { return inspectOutput(name) == OutputState::directory; }

std::FILE* createNewFile(const std::string& name, const std::string& /*modelName*/) {
  // A new file gets the folder's default permissions, as the programs' files do.
  const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) {
    _close(fd);
    std::remove(name.c_str());
  }
  return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

unsigned long processNumber() { return static_cast<unsigned long>(_getpid()); }

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace vell::tool::platform
