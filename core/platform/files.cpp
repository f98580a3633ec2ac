#include "vell/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <variant>

#include "file_bytes_reading.hpp"
#include "platform.hpp"

namespace vell {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
  close();
  errno = 0;
  file_ = std::fopen(name.c_str(), "rb");
  owned_ = true;
  if (!file_) {
    fail(errno);
    return false;
  }
  start_ = 0;  // a file opened by name is read from its first byte
  return true;
}

void InputFile::adopt(std::FILE* stream) {
  close();
  file_ = stream;
  owned_ = false;
}

void InputFile::fail(int error) {
  error_ = error;
  reason_ = error != 0 ? platform::errnoText(error) : std::string();
}

bool InputFile::readAhead() {
  if (!file_) return false;
  start_ = platform::tell(file_);
  while (headSize_ < kHeadBytes) {
    errno = 0;
    const std::size_t got = std::fread(head_ + headSize_, 1, kHeadBytes - headSize_, file_);
    headSize_ += got;
    if (got == 0) {
      if (!std::ferror(file_)) return true;
      fail(errno);
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> InputFile::read(char* into, std::size_t room) {
  if (!file_) return std::nullopt;
  if (headServed_ < headSize_) {
    const std::size_t n = std::min(room, headSize_ - headServed_);
    std::memcpy(into, head_ + headServed_, n);
    headServed_ += n;
    return n;
  }
  errno = 0;
  const std::size_t got = std::fread(into, 1, room, file_);
  if (got < room && std::ferror(file_)) {
    fail(errno);
    return std::nullopt;
  }
  return got;
}

bool InputFile::canReadAgain() const {
  return file_ != nullptr && start_ >= 0 && platform::isRegularFile(file_);
}

bool InputFile::readAgain(std::uint64_t offset, char* into, std::size_t size) {
  if (!canReadAgain()) return false;
  const long long goesOn = platform::tell(file_);
  if (goesOn < 0 || !platform::seek(file_, start_ + static_cast<long long>(offset))) return false;
  const bool whole = std::fread(into, 1, size, file_) == size;
  return platform::seek(file_, goesOn) && whole;
}

std::uint64_t InputFile::sizeHint() const { return file_ ? platform::fileSizeHint(file_) : 0; }

Fault InputFile::readFault() const {
  if (pastLimit_) return Fault(*pastLimit_);
  if (error_ == 0) return Fault(FaultKind::inputNotOpened);
  return Fault::fromSystem(FaultKind::inputNotOpened, error_, reason_);
}

std::optional<std::string_view> InputFile::readWhole(std::uint64_t most, FileAccess access) {
  if (!file_) return std::nullopt;
  const auto failed = [&](const SystemError& error) -> std::optional<std::string_view> {
    if (error.pastLimit) {
      // A bound of a binary file's size or less is where a binary file is read.
      pastLimit_ = most <= kMostBinaryBytes ? FaultKind::damagedTooLarge : FaultKind::outOfMemory;
    } else {
      error_ = error.code;
      reason_ = systemErrorText(error);
    }
    return std::nullopt;
  };
  // A file that can seek goes back to where reading began, so that the
  // bytes read ahead are read (or mapped) with the rest.
  if (headSize_ == 0 || (start_ >= 0 && platform::seek(file_, start_))) {
    headServed_ = headSize_;
    if (const std::optional<SystemError> error = readWholeStream(file_, whole_, most, access)) {
      return failed(*error);
    }
    return whole_.view();
  }
  // A pipe: the bytes read ahead, then the rest, into one buffer.
  const std::optional<SystemError> error = readToEnd(
      whole_, 0, most, [&](char* at, std::size_t room) -> std::variant<std::size_t, SystemError> {
        const std::optional<std::size_t> got = read(at, room);
        if (!got) return SystemError{error_ != 0 ? error_ : EIO};
        return *got;
      });
  if (error) return failed(*error);
  return whole_.view();
}

bool InputFile::isSameFileAs(const std::string& otherName) const {
  return file_ && platform::isSameFile(file_, otherName);
}

void InputFile::close() {
  // The file's pages go too: a file still mapped cannot be replaced on Windows.
  whole_ = FileBytes();
  if (file_ && owned_) std::fclose(file_);
  file_ = nullptr;
  headSize_ = headServed_ = 0;
  start_ = -1;
  pastLimit_.reset();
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
