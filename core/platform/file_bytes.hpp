#pragma once
// The bytes of a whole input file, read once and held without a copy. A
// regular file is mapped read-only where the platform allows; a pipe, a
// device or standard input is read into one buffer that grows only when it
// is full. Failures are the operating system's own error codes, so that a
// caller can name the reason. Running out of memory throws std::bad_alloc,
// as everywhere else in the core.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// An operating system error: errno on POSIX, a GetLastError() code on Windows.
struct SystemError {
  int code = 0;
};

// The system's own words for `error` ("No such file or directory"), in
// UTF-8, without a line end or a closing period.
std::string systemErrorText(SystemError error);

class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::string_view view() const { return view_; }
  // True when the bytes are the file's pages mapped into memory.
  bool isMapped() const { return mapping_ != nullptr; }

 private:
  friend struct FileBytesAccess;
  void release() noexcept;

  void* mapping_ = nullptr;  // the whole file's mapped view, released on destruction
  std::size_t mappingSize_ = 0;
  std::unique_ptr<char[]> buffer_;  // or the bytes as read
  std::string_view view_;
};

// Reads the whole file named `path` (UTF-8 on Windows) into `into`.
std::optional<SystemError> readWholeFile(const std::string& path, FileBytes& into);

// Reads `stream` from its current position to its end into `into`: a
// regular file is mapped, anything else read through the stream. The stream
// stays open and is not moved when it is mapped. A byte pushed back with
// ungetc is not reliably counted in the position on every platform: seek
// instead where the stream can.
std::optional<SystemError> readWholeStream(std::FILE* stream, FileBytes& into);

}  // namespace vell
