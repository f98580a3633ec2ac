#pragma once
// Files as the programs use them: an input read whole into memory in large
// blocks, and an output that is created or emptied and written in large
// blocks. Text-mode translation is not done here but by the conversions, so
// that every platform produces the same bytes.

#include <cstdio>
#include <optional>
#include <string>

#include "byte_buffer.hpp"
#include "file_bytes.hpp"
#include "vell/stream.hpp"

namespace vell {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool open(const std::string& name);
  // Adopts an already open stream (standard input); it is not closed here.
  void adopt(std::FILE* stream);
  // Reads everything from the current position to the end. False on a read error.
  bool readAll(ByteBuffer& into);
  // The same without a copy where the file can be mapped (see FileBytes).
  std::optional<SystemError> readWhole(FileBytes& into);
  // True when the file can be read at all (a folder, say, opens but cannot):
  // tried on its first byte, which the next read still gives.
  bool isReadable();
  // Reads up to `room` bytes: how many were read (0 at the end), or nothing
  // on a read error.
  std::optional<std::size_t> read(char* into, std::size_t room);
  // The size of a regular file, otherwise 0.
  std::size_t sizeHint() const;
  // True when `otherName` names the file that is open here (the same path in
  // another spelling, a hard or symbolic link to it).
  bool isSameFileAs(const std::string& otherName) const;
  void close();

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = true;
};

class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;

  // Creates the file or empties an existing one.
  bool open(const std::string& name);
  // Adopts an already open stream (standard output); it is not closed here.
  void adopt(std::FILE* stream);
  bool write(std::string_view bytes) override;
  Fault writeFault() const override { return writeFaultOf(error_); }
  // A regular file opened by name: the programs empty it after a fault.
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

// Platform layer (platform_posix.cpp / platform_windows.cpp).
namespace platform {
// The file's size if it is a regular file, otherwise 0 (then the reader grows as it goes).
std::size_t fileSizeHint(std::FILE* file);
bool isSameFile(std::FILE* file, const std::string& otherName);
// Whether the open file is a regular file on disk (not a device or a pipe).
bool isRegularFile(std::FILE* file);
}  // namespace platform

}  // namespace vell
