// Windows side of the file layer.
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform.hpp"

namespace vell::platform {

namespace {
// The handle still belongs to the stream, so it must not be closed here.
HANDLE handleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }
}  // namespace

std::size_t fileSizeHint(std::FILE* file) {
  HANDLE handle = handleOf(file);
  LARGE_INTEGER size{};
  // The size is asked for only when the handle is a disk file; a pipe, a console or a failed query
  // gives 0.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
    return 0;
  }
  return static_cast<std::size_t>(size.QuadPart);
}

bool isSameFile(std::FILE* file, const std::string& otherName) {
  BY_HANDLE_FILE_INFORMATION open{}, other{};
  if (!GetFileInformationByHandle(handleOf(file), &open)) return false;
  // Access 0 is enough to query the file's identity, and sharing everything lets this open succeed
  // beside handles that read, write or delete. The backup flag is needed for a folder to open at
  // all.
  HANDLE otherHandle =
      CreateFileA(otherName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (otherHandle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(otherHandle, &other) != 0;
  CloseHandle(otherHandle);
  // The file index comes in two halves and identifies a file only within its volume, so all three
  // numbers must match.
  return ok && open.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         open.nFileIndexHigh == other.nFileIndexHigh && open.nFileIndexLow == other.nFileIndexLow;
}

bool isRegularFile(std::FILE* file) { return GetFileType(handleOf(file)) == FILE_TYPE_DISK; }

long long tell(std::FILE* file) {
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) return -1;
  // A long has 32 bits on Windows, so plain ftell could not give positions past 2 GiB.
  return _ftelli64(file);
}

bool seek(std::FILE* file, long long position) { return _fseeki64(file, position, SEEK_SET) == 0; }

// The C library's errno, not a GetLastError() code: its own words.
std::string errnoText(int error) { return std::strerror(error); }

}  // namespace vell::platform
