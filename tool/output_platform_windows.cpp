// Windows side of the output layer of `vell`. Names are passed to the
// system's narrow ("A") functions, as the shared file layer's fopen does, so
// that both see the same file for the same name.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_platform.hpp"

namespace vell::tool::platform {

bool followLinks(const std::string& name, std::string& reached) {
  reached = name;
  return true;
}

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

namespace {

// The errno value closest to a system error code, so that reasons read the
// same on every platform.
int errnoFor(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

}  // namespace

std::FILE* createNewFile(const std::string& name, const std::string& /*modelName*/) {
  // A new file gets the folder's default permissions, as the programs' files
  // do. DELETE access lets a stopped `vell` mark the open file for removal.
  const HANDLE handle =
      CreateFileA(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    errno = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST : errnoFor(code);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    DeleteFileA(name.c_str());
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) {
    _close(fd);
    DeleteFileA(name.c_str());
  }
  return file;
}

std::FILE* createUnnamedFile(const std::string&, const std::string&) {
  // Windows has no file without a name: the named temporary file is used.
  return nullptr;
}

bool linkUnnamedFile(std::FILE*, const std::string&) {
  errno = ENOSYS;
  return false;
}

bool replaceFile(const std::string& from, const std::string& to) {
  // Write-through: the move is on disk when the call returns, which is what
  // syncing the folder does on POSIX.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = errnoFor(GetLastError());
  return false;
}

bool syncFile(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
    errno = errnoFor(GetLastError());
    return false;
  }
  return true;
}

void syncFolderOf(const std::string&) {
  // Done by the write-through rename.
}

bool standardOutputIsTerminal() {
  // _isatty is true for every character device, NUL included: only a console
  // has a console mode.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::string reasonText(int error) { return std::strerror(error); }

unsigned long processNumber() { return static_cast<unsigned long>(_getpid()); }

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace vell::tool::platform
