#include "files.hpp"

#include <algorithm>
#include <cerrno>

namespace vell {

namespace {
constexpr std::size_t kReadBlock = std::size_t{4} << 20;
#ifdef _WIN32
constexpr int kNotOpen = 6;  // ERROR_INVALID_HANDLE
#else
constexpr int kNotOpen = EBADF;
#endif
}  // namespace

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
  close();
  file_ = std::fopen(name.c_str(), "rb");
  owned_ = true;
  return file_ != nullptr;
}

void InputFile::adopt(std::FILE* stream) {
  close();
  file_ = stream;
  owned_ = false;
}

bool InputFile::readAll(ByteBuffer& into) {
  if (!file_) return false;
  // One allocation for a regular file (one spare byte to see the end); a pipe
  // or device grows the buffer as it goes.
  into.resize(0);
  into.reserve(platform::fileSizeHint(file_) + 1);
  while (true) {
    if (into.capacity() - into.size() < kReadBlock / 4) {
      into.reserve(std::max(into.capacity() * 2, into.size() + kReadBlock));
    }
    const std::size_t room = std::min(into.capacity() - into.size(), kReadBlock);
    const std::size_t got = std::fread(into.data() + into.size(), 1, room, file_);
    into.resize(into.size() + got);
    if (got < room) return !std::ferror(file_);
  }
}

std::size_t InputFile::sizeHint() const { return file_ ? platform::fileSizeHint(file_) : 0; }

std::optional<SystemError> InputFile::readWhole(FileBytes& into) {
  if (!file_) return SystemError{kNotOpen};
  return readWholeStream(file_, into);
}

bool InputFile::isReadable() {
  if (!file_) return false;
  // A file that can seek is put back where it was, so that mapping it later
  // starts from a plain position (not every C library counts a pushed-back
  // byte in ftell); a pipe gets its byte pushed back.
  const long position = std::ftell(file_);
  const int first = std::fgetc(file_);
  if (first == EOF) return !std::ferror(file_);
  if (position >= 0 && std::fseek(file_, position, SEEK_SET) == 0) return true;
  return std::ungetc(first, file_) != EOF;
}

std::optional<std::size_t> InputFile::read(char* into, std::size_t room) {
  if (!file_) return std::nullopt;
  const std::size_t got = std::fread(into, 1, room, file_);
  if (got < room && std::ferror(file_)) return std::nullopt;
  return got;
}

bool InputFile::isSameFileAs(const std::string& otherName) const {
  return file_ && platform::isSameFile(file_, otherName);
}

void InputFile::close() {
  if (file_ && owned_) std::fclose(file_);
  file_ = nullptr;
}

OutputFile::~OutputFile() {
  if (file_ && owned_) std::fclose(file_);
}

bool OutputFile::open(const std::string& name) {
  file_ = std::fopen(name.c_str(), "wb");
  name_ = file_ ? name : std::string();
  owned_ = true;
  emptiedOnFault_ = file_ != nullptr && platform::isRegularFile(file_);
  return file_ != nullptr;
}

void OutputFile::adopt(std::FILE* stream) {
  file_ = stream;
  name_.clear();
  owned_ = false;
  emptiedOnFault_ = false;
}

bool OutputFile::write(std::string_view bytes) {
  if (!file_) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  if (error_ == 0) error_ = errno;
  return false;
}

bool OutputFile::close() {
  if (!file_) return false;
  errno = 0;
  // The last bytes go out in the flush: it fails while the file is still
  // open, so that discardContents can still empty it.
  bool ok = std::fflush(file_) == 0;
  if (ok && owned_) {
    ok = std::fclose(file_) == 0;
    file_ = nullptr;
  }
  if (!ok && error_ == 0) error_ = errno;
  if (ok) file_ = nullptr;
  return ok;
}

void OutputFile::discardContents() {
  // Closed first, so that nothing still buffered in the stream can land
  // after the cut; then emptied by the name it was opened by.
  if (file_ && owned_) std::fclose(file_);
  file_ = nullptr;
  if (emptiedOnFault_ && !name_.empty()) {
    if (std::FILE* again = std::fopen(name_.c_str(), "wb")) std::fclose(again);
  }
}

}  // namespace vell
