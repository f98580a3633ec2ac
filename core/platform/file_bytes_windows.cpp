// Windows side of reading a whole file: ReadFile or the stream into memory, or
// a read-only file mapping for a file on disk where mapping is asked for.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdint>
#include <limits>

#include "file_bytes_reading.hpp"
#include "vell/files.hpp"

namespace vell {

namespace {

class OpenHandle {
 public:
  explicit OpenHandle(HANDLE handle) : handle_(handle) {}
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  ~OpenHandle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

// The size of a file on disk, or nothing for a pipe, a console or a device.
std::optional<std::size_t> diskFileSize(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return std::nullopt;
  if (std::uint64_t(size.QuadPart) > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return std::size_t(size.QuadPart);
}

// Maps the whole file open as `file`, the bytes wanted starting at `start`.
// False when it cannot be mapped (then it is read instead). An empty file
// cannot be mapped and needs no mapping.
bool mapWhole(HANDLE file, std::size_t size, std::size_t start, FileBytes& into) {
  if (start >= size) return false;
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  // The view keeps the mapping object alive on its own.
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (view == nullptr) return false;
  FileBytesAccess::adoptMapping(into, view, size, start);
  return true;
}

std::wstring wideName(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(),
                      length);
  return wide;
}

}  // namespace

namespace platform {
void unmapFile(void* mapping, std::size_t) noexcept { UnmapViewOfFile(mapping); }
// A file with a mapped view cannot be cut (SetEndOfFile fails with
// ERROR_USER_MAPPED_FILE): there is nothing to watch.
int watchMapping(void*, std::size_t) noexcept { return -1; }
bool mappingWasCut(int) noexcept { return false; }
void unwatchMapping(int) noexcept {}
}  // namespace platform

std::string systemErrorText(SystemError error) {
  if (error.pastLimit) return "File too large";
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(error.code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result;
  if (length != 0 && text != nullptr) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
      result.resize(std::size_t(bytes));
      WideCharToMultiByte(CP_UTF8, 0, text, int(length), result.data(), bytes, nullptr, nullptr);
    }
  }
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                             result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  if (result.empty()) result = "Unknown error " + std::to_string(error.code);
  return result;
}

std::optional<SystemError> readWholeFile(const std::string& path, FileBytes& into,
                                         std::uint64_t most, FileAccess access) {
  const std::wstring name = wideName(path);
  if (name.empty()) return SystemError{int(path.empty() ? ERROR_PATH_NOT_FOUND : GetLastError())};
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemError{int(GetLastError())};
  OpenHandle closer(file);
  const std::optional<std::size_t> size = diskFileSize(file);
  if (size && access == FileAccess::map && *size <= most && mapWhole(file, *size, 0, into)) {
    return std::nullopt;
  }
  return readToEnd(into, size.value_or(0), most,
                   [&](char* at, std::size_t room) -> std::variant<std::size_t, SystemError> {
                     DWORD got = 0;
                     if (ReadFile(file, at, DWORD(room), &got, nullptr)) return std::size_t(got);
                     const DWORD code = GetLastError();
                     // The writing end of a pipe has closed: that is its end.
                     if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
                     return SystemError{int(code)};
                   });
}

std::optional<SystemError> readWholeStream(std::FILE* stream, FileBytes& into, std::uint64_t most,
                                           FileAccess access) {
  const int descriptor = _fileno(stream);
  const auto file =
      descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
  std::optional<std::size_t> size;
  std::size_t start = 0;
  if (file != INVALID_HANDLE_VALUE) size = diskFileSize(file);
  if (size) {
    const long long position = _ftelli64(stream);
    if (position < 0) {
      size.reset();
    } else {
      start = std::size_t(position);
      const bool fits = *size <= start || *size - start <= most;
      if (access == FileAccess::map && fits && mapWhole(file, *size, start, into)) {
        return std::nullopt;
      }
    }
  }
  const std::size_t expected = size && *size > start ? *size - start : 0;
  return readToEnd(into, expected, most,
                   [&](char* at, std::size_t room) -> std::variant<std::size_t, SystemError> {
                     _doserrno = 0;
                     const std::size_t got = std::fread(at, 1, room, stream);
                     if (got == 0 && std::ferror(stream)) {
                       const unsigned long code = _doserrno;
                       return SystemError{int(code != 0 ? code : ERROR_READ_FAULT)};
                     }
                     return got;
                   });
}

}  // namespace vell
