/*
 * Wraps C streams to read a whole input into memory and to write an output, leaving what differs
 * between systems to the platform functions. Each object holds at most one stream, and a null
 * pointer means none is open; reading, writing and comparing then give false. Both kinds open in
 * binary mode, so the C library leaves line ends alone.
 */
#include "files.hpp"

#include <algorithm>

namespace vell {

namespace {
constexpr std::size_t kReadBlock = std::size_t{4} << 20;

void preferLargePages(ByteBuffer& buffer) {
  if (buffer.capacity() >= kReadBlock) platform::preferLargePages(buffer.data(), buffer.capacity());
}
}  // namespace

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
  close();
  file_ = std::fopen(name.c_str(), "rb");
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);  // reads are in large blocks already
  return file_ != nullptr;
}

bool InputFile::readAll(ByteBuffer& into) {
  if (!file_) return false;
  // One allocation for a regular file (one spare byte to see the end); a pipe
  // or device grows the buffer as it goes.
  into.resize(0);
  into.reserve(platform::fileSizeHint(file_) + 1);
  preferLargePages(into);
  while (true) {
    // With less than 1 MiB free, the capacity doubles or makes room for another 4 MiB block,
    // whichever is more. Doubling keeps the number of reallocations low for a long pipe.
    if (into.capacity() - into.size() < kReadBlock / 4) {
      into.reserve(std::max(into.capacity() * 2, into.size() + kReadBlock));
      preferLargePages(into);
    }
    std::size_t room = std::min(into.capacity() - into.size(), kReadBlock);
    std::size_t got = std::fread(into.data() + into.size(), 1, room, file_);
    into.resize(into.size() + got);
    // fread comes back short only at the end or on an error, and ferror tells the two apart.
    if (got < room) return !std::ferror(file_);
  }
}

bool InputFile::isSameFileAs(const std::string& otherName) const {
  return file_ && platform::isSameFile(file_, otherName);
}

void InputFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

bool OutputFile::open(const std::string& name) {
  file_ = std::fopen(name.c_str(), "wb");
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);  // the caller buffers
  return file_ != nullptr;
}

bool OutputFile::write(const char* bytes, std::size_t count) {
  return file_ && std::fwrite(bytes, 1, count, file_) == count;
}

bool OutputFile::close() {
  if (!file_) return false;
  // The stream is gone even when fclose fails, so the pointer is cleared either way. The
  // destructor ignores this result; a caller that needs it must call close itself.
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

void OutputFile::discardContents() {
  if (file_) platform::truncateToEmpty(file_);
}

}  // namespace vell
