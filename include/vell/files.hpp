#pragma once
// Files as the front ends read and write them. An input is opened, its first
// bytes looked at (so that its form is known before any output is made), and
// then read piece by piece or whole (into memory, or mapped where asked). An
// output is created or emptied and written in large blocks. Every failure
// keeps the operating system's reason. No text-mode translation happens
// here: the conversions make the same bytes on every platform.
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

#include "export.h"
#include "fault.hpp"
#include "stream.hpp"

namespace vell {

// Why a whole read gave no bytes: an operating system error (errno on POSIX,
// a GetLastError() code on Windows), or an input that ran past the most
// bytes the read takes (`pastLimit`, then `code` is 0).
struct SystemError {
  int code = 0;
  bool pastLimit = false;
};

// The system's own words for `error` ("No such file or directory"), in
// UTF-8, without a line end or a closing period.
VELL_API std::string systemErrorText(SystemError error);

// The most bytes a whole read takes where a binary file is expected: a
// binary file is under 4 GiB, so an input that holds one byte more is refused
// as larger than 4 GiB (FaultKind::damagedTooLarge) once these are read, and
// a stream that never ends takes no more memory than this.
inline constexpr std::uint64_t kMostBinaryBytes = std::uint64_t{1} << 32;
// The same for a text read whole (checked, formatted, looked into by
// `vell get`): past it, out of memory. Compiling reads text in pieces and has
// no such bound.
inline constexpr std::uint64_t kMostTextBytes = std::uint64_t{16} << 30;

// How a whole file is held.
enum class FileAccess {
  // Read into memory of its size: what the bytes are stays fixed whatever
  // happens to the file afterwards.
  read,
  // A regular file's pages mapped read-only, not copied: no memory of its
  // own, but the bytes follow the file. Where another process cuts the file
  // while it is mapped (POSIX), the pages past the new end read as zeros
  // instead of ending the process with a signal, and wasCut() says so: the
  // bytes are then not the file's and whatever was made from them is to be
  // thrown away. On Windows a mapped file cannot be cut.
  map,
};

// The bytes of a whole file, read once: into one buffer of the file's size,
// grown only when more comes than the file said it held, or mapped where
// asked (FileAccess::map). Running out of memory throws std::bad_alloc.
class VELL_API FileBytes {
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
  // True when a mapped file was cut short while mapped, so that some of the
  // bytes read as zeros that the file never held.
  bool wasCut() const;

 private:
  friend struct FileBytesAccess;
  void release() noexcept;

  void* mapping_ = nullptr;  // the whole file's mapped view, released on destruction
  std::size_t mappingSize_ = 0;
  int guardSlot_ = -1;              // where the mapping is watched for a cut (POSIX)
  std::unique_ptr<char[]> buffer_;  // or the bytes as read
  std::string_view view_;
};

// Reads the whole file named `path` (UTF-8 on Windows) into `into`, at most
// `most` bytes: a longer file gives SystemError::pastLimit.
VELL_API std::optional<SystemError> readWholeFile(const std::string& path, FileBytes& into,
                                                  std::uint64_t most = kMostBinaryBytes,
                                                  FileAccess access = FileAccess::read);

// Reads `stream` from its current position to its end into `into`, at most
// `most` bytes. A regular file is mapped where asked; the stream stays open
// and is not moved then.
VELL_API std::optional<SystemError> readWholeStream(std::FILE* stream, FileBytes& into,
                                                    std::uint64_t most = kMostBinaryBytes,
                                                    FileAccess access = FileAccess::read);

// A file to convert, or standard input.
class VELL_API InputFile final : public ByteSource {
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
  // A regular file read from where reading began can.
  bool canReadAgain() const override;
  bool readAgain(std::uint64_t offset, char* into, std::size_t size) override;
  // FaultKind::inputNotOpened with reason() and its error number, or the
  // fault of a whole read past its bound.
  Fault readFault() const override;

  // Everything from where reading began, the bytes read ahead included, at
  // most `most` bytes: read into one buffer, or for a file that can seek
  // mapped where asked. Valid as long as this input; nothing on a read error
  // or past `most` (readFault() says which: past a bound of
  // kMostBinaryBytes or less the input is larger than 4 GiB, past a larger
  // one out of memory).
  std::optional<std::string_view> readWhole(std::uint64_t most = kMostBinaryBytes,
                                            FileAccess access = FileAccess::read);
  // True when the input was mapped and cut short while it was (see FileAccess::map).
  bool wasCut() const { return whole_.wasCut(); }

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
  std::optional<FaultKind> pastLimit_;  // the fault of a whole read that ran past its bound
  FileBytes whole_;
};

// A file to write the output to, or standard output.
class VELL_API OutputFile final : public ByteSink {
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
