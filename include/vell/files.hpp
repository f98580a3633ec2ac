#pragma once
// Files as the front ends read and write them. An input is opened, its first
// bytes looked at (so that its form is known before any output is made), and
// then read piece by piece or whole, mapped rather than copied where the
// platform allows. An output is created or emptied and written in large
// blocks. Every failure keeps the operating system's reason. No text-mode
// translation happens here: the conversions make the same bytes on every
// platform.
//
//   vell::InputFile input;
//   if (!input.open(name) || !input.readAhead()) return input.readFault();
//   if (vell::detect(input.head()) == vell::Form::binary) {
//     std::optional<std::string_view> binary = input.readWhole();
//     ...
//
// Compiles as C++17.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fault.hpp"
#include "stream.hpp"

namespace vell {

// An operating system error: errno on POSIX, a GetLastError() code on Windows.
struct SystemError {
  int code = 0;
};

// The system's own words for `error` ("No such file or directory"), in
// UTF-8, without a line end or a closing period.
std::string systemErrorText(SystemError error);

// The bytes of a whole file, read once and held without a copy: a regular
// file's pages mapped read-only, or anything else read into one buffer that
// grows only when it is full. Running out of memory throws std::bad_alloc.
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
// stays open and is not moved when it is mapped.
std::optional<SystemError> readWholeStream(std::FILE* stream, FileBytes& into);

// A file to convert, or standard input.
class InputFile final : public ByteSource {
 public:
  // Enough for detect() to give the verdict the whole file gets: it looks at
  // the first line up to this long.
  static constexpr std::size_t kHeadBytes = 4096;

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // Opens the file named `name` (UTF-8 on Windows). False when it cannot be
  // opened; reason() says why.
  bool open(const std::string& name);
  // Adopts an already open stream (standard input); it is not closed here.
  void adopt(std::FILE* stream);
  // Reads the first bytes ahead (fewer when the file is shorter): every read
  // after gives them again. False when the file cannot be read at all (a
  // folder opens but cannot be read); reason() says why.
  bool readAhead();
  // The bytes read ahead.
  std::string_view head() const { return {head_, headSize_}; }

  // The next bytes: how many were read (0 at the end), or nothing on a read
  // error (reason() says why).
  std::optional<std::size_t> read(char* into, std::size_t room) override;
  // The size of a regular file, otherwise 0.
  std::uint64_t sizeHint() const override;
  // FaultKind::inputNotOpened with reason() and its error number.
  Fault readFault() const override;

  // Everything from where reading began, the bytes read ahead included: a
  // file that can seek is mapped (its pages, not a copy), anything else read
  // into one buffer. Valid as long as this input; nothing on a read error.
  std::optional<std::string_view> readWhole();

  // True when `otherName` names the file that is open here (the same path in
  // another spelling, a hard or symbolic link to it).
  bool isSameFileAs(const std::string& otherName) const;
  // The system's words for the last failure; empty when it gave none.
  const std::string& reason() const { return reason_; }
  // Closes the file and lets go of what readWhole() gave.
  void close();

 private:
  void fail(int error);

  std::FILE* file_ = nullptr;
  bool owned_ = true;
  char head_[kHeadBytes] = {};
  std::size_t headSize_ = 0;
  std::size_t headServed_ = 0;
  long long start_ = -1;  // where reading began, for a file that can seek
  int error_ = 0;
  std::string reason_;
  FileBytes whole_;
};

// A file to write the output to, or standard output.
class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  // Creates the file or empties an existing one. False when that failed.
  bool open(const std::string& name);
  // Adopts an already open stream (standard output); it is not closed here.
  void adopt(std::FILE* stream);
  bool write(std::string_view bytes) override;
  // FaultKind::outputNotWritten with the system's reason for the first
  // failed write or close.
  Fault writeFault() const override { return writeFaultOf(error_); }
  // A regular file opened by name: emptied after a fault.
  bool dropsWrittenOnFault() const override { return emptiedOnFault_; }
  bool writesFromAnotherThread() const override { return true; }
  // Writes back what the stream holds and closes the file; false when that
  // failed.
  bool close();
  // Empties a regular file after a fault: it is closed, so that nothing still
  // in the stream's buffer lands after the cut, and opened again by name.
  void discardContents();

 private:
  std::FILE* file_ = nullptr;
  std::string name_;  // the name it was opened by; empty for an adopted stream
  bool owned_ = true;
  bool emptiedOnFault_ = false;
  int error_ = 0;  // errno of the first failed write or close
};

}  // namespace vell
