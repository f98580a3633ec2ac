// POSIX side of reading a whole file: read() or the stream into memory, or
// mmap for a regular file where mapping is asked for.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "file_bytes_reading.hpp"
#include "vell/files.hpp"

namespace vell {

namespace {

// strerror_r is the XSI one (an int) or the GNU one (a string) depending on
// the C library; either way the text ends up in one place.
[[maybe_unused]] const char* chosenText(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* chosenText(const char* result, const char*) { return result; }

class OpenDescriptor {
 public:
  explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) {}
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  ~OpenDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

 private:
  int descriptor_;
};

// The size of a regular file as a byte count, or nothing for anything else.
std::optional<std::size_t> regularFileSize(const struct stat& info) {
  if (!S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  if (std::uintmax_t(info.st_size) > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return std::size_t(info.st_size);
}

// Maps the whole regular file open as `descriptor`, the bytes wanted starting
// at `start`. False when it cannot be mapped (then it is read instead).
// An empty file, or one read to its end already, needs no mapping.
bool mapWhole(int descriptor, std::size_t size, std::size_t start, FileBytes& into) {
  if (start >= size) return false;
  void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (mapping == MAP_FAILED) return false;
  FileBytesAccess::adoptMapping(into, mapping, size, start);
  return true;
}

}  // namespace

namespace platform {
void unmapFile(void* mapping, std::size_t size) noexcept { ::munmap(mapping, size); }
}  // namespace platform

std::string systemErrorText(SystemError error) {
  if (error.pastLimit) return "File too large";
  char buffer[256] = {};
  const char* text = chosenText(::strerror_r(error.code, buffer, sizeof buffer), buffer);
  std::string result = text != nullptr ? text : "Unknown error " + std::to_string(error.code);
  while (!result.empty() && (result.back() == '.' || result.back() == '\n')) result.pop_back();
  return result;
}

std::optional<SystemError> readWholeFile(const std::string& path, FileBytes& into,
                                         std::uint64_t most, FileAccess access) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return SystemError{errno};
  OpenDescriptor closer(descriptor);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return SystemError{errno};
  const std::optional<std::size_t> size = regularFileSize(info);
  if (size && access == FileAccess::map && *size <= most && mapWhole(descriptor, *size, 0, into)) {
    return std::nullopt;
  }
  return readToEnd(into, size.value_or(0), most,
                   [&](char* at, std::size_t room) -> std::variant<std::size_t, SystemError> {
                     while (true) {
                       const ssize_t got = ::read(descriptor, at, room);
                       if (got >= 0) return std::size_t(got);
                       if (errno != EINTR) return SystemError{errno};
                     }
                   });
}

std::optional<SystemError> readWholeStream(std::FILE* stream, FileBytes& into, std::uint64_t most,
                                           FileAccess access) {
  const int descriptor = ::fileno(stream);
  struct stat info {};
  std::optional<std::size_t> size;
  std::size_t start = 0;
  if (descriptor >= 0 && ::fstat(descriptor, &info) == 0) size = regularFileSize(info);
  if (size) {
    const off_t position = ::ftello(stream);
    if (position < 0) {
      size.reset();
    } else {
      start = std::size_t(position);
      const bool fits = *size <= start || *size - start <= most;
      if (access == FileAccess::map && fits && mapWhole(descriptor, *size, start, into)) {
        return std::nullopt;
      }
    }
  }
  const std::size_t expected = size && *size > start ? *size - start : 0;
  return readToEnd(into, expected, most,
                   [&](char* at, std::size_t room) -> std::variant<std::size_t, SystemError> {
                     errno = 0;
                     const std::size_t got = std::fread(at, 1, room, stream);
                     if (got == 0 && std::ferror(stream))
                       return SystemError{errno != 0 ? errno : EIO};
                     return got;
                   });
}

}  // namespace vell
