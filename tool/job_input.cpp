#include "job_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.hpp"

namespace vell::tool {

namespace {
constexpr std::size_t kReadBlock = std::size_t{4} << 20;
}  // namespace

JobInput::~JobInput() {
  if (file_ && owned_) std::fclose(file_);
}

bool JobInput::open(const std::string& name) {
  errno = 0;
  file_ = std::fopen(name.c_str(), "rb");
  owned_ = true;
  if (!file_) {
    osError_ = errno;
    return false;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);  // reads are in large blocks already
  return true;
}

void JobInput::adoptStandardInput() {
  file_ = stdin;
  owned_ = false;
}

bool JobInput::readAhead() {
  while (headSize_ < kHeadBytes) {
    errno = 0;
    const std::size_t got = std::fread(head_ + headSize_, 1, kHeadBytes - headSize_, file_);
    headSize_ += got;
    if (got == 0) {
      if (!std::ferror(file_)) return true;
      osError_ = errno;
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> JobInput::read(char* into, std::size_t room) {
  if (headServed_ < headSize_) {
    const std::size_t n = std::min(room, headSize_ - headServed_);
    std::memcpy(into, head_ + headServed_, n);
    headServed_ += n;
    return n;
  }
  errno = 0;
  const std::size_t got = std::fread(into, 1, room, file_);
  if (got < room && std::ferror(file_)) {
    osError_ = errno;
    return std::nullopt;
  }
  return got;
}

bool JobInput::readAll(ByteBuffer& into) {
  // One allocation for a regular file (one spare byte to see the end); a pipe
  // grows the buffer as it goes.
  into.resize(0);
  into.reserve(platform::fileSizeHint(file_) + kHeadBytes + 1);
  while (true) {
    if (into.capacity() - into.size() < kReadBlock / 4) {
      into.reserve(std::max(into.capacity() * 2, into.size() + kReadBlock));
    }
    const std::size_t room = std::min(into.capacity() - into.size(), kReadBlock);
    const std::optional<std::size_t> got = read(into.data() + into.size(), room);
    if (!got) return false;
    into.resize(into.size() + *got);
    if (*got == 0) return true;
  }
}

bool JobInput::isSameFileAs(const std::string& name) const {
  return file_ && platform::isSameFile(file_, name);
}

}  // namespace vell::tool
