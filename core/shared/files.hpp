#pragma once
// Files as the conversions use them: an input read whole into memory in large
// blocks, and an output that is created or emptied and written in large
// blocks. Text-mode translation is not done here but in text_mode.hpp, so that
// every platform produces the same bytes.

#include <cstdio>
#include <string>

#include "byte_buffer.hpp"

namespace vell {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool open(const std::string& name);
  // Reads everything from the current position to the end. False on a read error.
  bool readAll(ByteBuffer& into);
  // True when `otherName` names the file that is open here (the same path in
  // another spelling, a hard link or a symbolic link to it).
  bool isSameFileAs(const std::string& otherName) const;
  void close();

 private:
  std::FILE* file_ = nullptr;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the file or empties an existing one.
  bool open(const std::string& name);
  bool write(const char* bytes, std::size_t count);
  // Closes the file; false when the final write-back failed.
  bool close();
  // Cuts the file back to empty after a failed write, where the file allows it.
  void discardContents();

 private:
  std::FILE* file_ = nullptr;
};

// Platform layer (platform_posix.cpp / platform_windows.cpp).
namespace platform {
// The file's size if it is a regular file, otherwise 0 (then the reader grows as it goes).
std::size_t fileSizeHint(std::FILE* file);
bool isSameFile(std::FILE* file, const std::string& otherName);
void truncateToEmpty(std::FILE* file);
// Asks for large pages behind a big buffer: every small page a read touches
// first costs a fault, a good part of a large conversion's time. Only a hint.
void preferLargePages(void* bytes, std::size_t size);
// Hands the whole pages within a buffer's range back to the system: their
// contents are no longer needed, and reading them afterwards gives no
// particular bytes. Only a hint.
void releasePages(void* bytes, std::size_t size);
}  // namespace platform

}  // namespace vell
