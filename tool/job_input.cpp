/*
 * Supplies the bytes of a named file or of standard input, piece by piece or whole. A stream must
 * be set by open or adoptStandardInput before readAhead, which notes the starting offset and fills
 * head_. After that, read serves head_ before the stream, and readAll either seeks back and maps
 * or loops over read. Failures leave their text in reason_.
 */
#include "job_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "output_platform.hpp"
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
    reason_ = platform::reasonText(errno);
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
  start_ = platform::tell(file_);
  while (headSize_ < kHeadBytes) {
    errno = 0;
    const std::size_t got = std::fread(head_ + headSize_, 1, kHeadBytes - headSize_, file_);
    headSize_ += got;
    // Zero bytes without a stream error is the end of a short file, which is a success.
    if (got == 0) {
      if (!std::ferror(file_)) return true;
      reason_ = platform::reasonText(errno);
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> JobInput::read(char* into, std::size_t room) {
  // One call never joins head_ and the stream, so a count below room does not mean the end; only 0
  // does.
  if (headServed_ < headSize_) {
    const std::size_t n = std::min(room, headSize_ - headServed_);
    std::memcpy(into, head_ + headServed_, n);
    headServed_ += n;
    return n;
  }
  errno = 0;
  const std::size_t got = std::fread(into, 1, room, file_);
  // Bytes that arrived before the error are given up with it.
  if (got < room && std::ferror(file_)) {
    reason_ = platform::reasonText(errno);
    return std::nullopt;
  }
  return got;
}

std::uint64_t JobInput::sizeHint() const { return file_ ? vell::platform::fileSizeHint(file_) : 0; }

std::optional<std::string_view> JobInput::readAll() {
  // Back to the start, so that the mapping holds the bytes read ahead too.
  if (start_ >= 0 && platform::seek(file_, start_)) {
    if (const std::optional<SystemError> error = readWholeStream(file_, mapped_)) {
      reason_ = systemErrorText(*error);
      return std::nullopt;
    }
    return mapped_.view();
  }
  // A pipe: one buffer that doubles as it fills.
  ByteBuffer& into = buffer_;
  into.resize(0);
  into.reserve(kReadBlock);
  while (true) {
    // With 4 MiB reserved and under 1 MiB free, capacity grows to 8 MiB, so reads stay large.
    if (into.capacity() - into.size() < kReadBlock / 4) {
      into.reserve(std::max(into.capacity() * 2, into.size() + kReadBlock));
    }
    const std::size_t room = std::min(into.capacity() - into.size(), kReadBlock);
    const std::optional<std::size_t> got = read(into.data() + into.size(), room);
    if (!got) return std::nullopt;
    into.resize(into.size() + *got);
    if (*got == 0) return into.view();
  }
}

bool JobInput::isSameFileAs(const std::string& name) const {
  return file_ && vell::platform::isSameFile(file_, name);
}

}  // namespace vell::tool
