#include "framing.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace vell::lsp {

namespace {

constexpr std::size_t kMaxHeaderLine = 1024;
constexpr std::size_t kMaxHeaderLines = 32;

#ifdef _WIN32
long long readDescriptor(int descriptor, char* into, std::size_t size) {
  return _read(descriptor, into, unsigned(size));
}
#else
long long readDescriptor(int descriptor, char* into, std::size_t size) {
  return ::read(descriptor, into, size);
}
#endif

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal length with no sign and no other bytes; nullopt when it is none
// or does not fit in 64 bits (a body that long could not be passed over).
std::optional<std::uint64_t> parseLength(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = std::uint64_t(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

enum class LineRead { line, tooLong, end };

// One header line without its CR LF (a lone LF ends it too).
// `line` may hold the line's first bytes already.
LineRead readHeaderLine(ByteSource& source, std::string& line) {
  bool tooLong = false;
  for (;;) {
    const int c = source.get();
    if (c < 0) return LineRead::end;
    if (c == '\n') break;
    if (line.size() < kMaxHeaderLine) {
      line += char(c);
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return tooLong ? LineRead::tooLong : LineRead::line;
}

// Reads and drops `size` bytes; false when the input ends first.
bool skipBytes(ByteSource& source, std::uint64_t size) {
  char buffer[4096];
  while (size > 0) {
    const auto want = std::size_t(std::min<std::uint64_t>(size, sizeof buffer));
    const std::size_t got = source.read(buffer, want);
    if (got == 0) return false;
    size -= got;
  }
  return true;
}

// Reads a body of `length` bytes into `body`, growing it as bytes arrive;
// false when the input ends first.
bool readBody(ByteSource& source, std::size_t length, std::string& body) {
  body.clear();
  char chunk[1 << 16];
  while (body.size() < length) {
    if (body.size() == body.capacity()) {
      body.reserve(std::min(length, std::max(2 * body.size(), sizeof chunk)));
    }
    const std::size_t want = std::min(length - body.size(), sizeof chunk);
    const std::size_t got = source.read(chunk, want);
    body.append(chunk, got);
    if (got < want) return false;
  }
  return true;
}

}  // namespace

int DescriptorSource::get() {
  if (begin_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[begin_++]);
}

std::size_t DescriptorSource::read(char* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (begin_ == end_ && !fill()) break;
    const std::size_t n = std::min(size - done, end_ - begin_);
    std::memcpy(into + done, buffer_ + begin_, n);
    begin_ += n;
    done += n;
  }
  return done;
}

bool DescriptorSource::fill() {
  if (ended_) return false;
  for (;;) {
    const auto got = readDescriptor(descriptor_, buffer_, sizeof buffer_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    begin_ = 0;
    end_ = std::size_t(got);
    return true;
  }
}

bool DescriptorSource::ready() {
  if (begin_ < end_) return true;
  if (ended_) return false;
#ifdef _WIN32
  return false;  // only what is buffered counts there
#else
  pollfd waiting{descriptor_, POLLIN, 0};
  return ::poll(&waiting, 1, 0) > 0;
#endif
}

int MemorySource::get() {
  if (at_ >= bytes_.size()) return -1;
  return static_cast<unsigned char>(bytes_[at_++]);
}

std::size_t MemorySource::read(char* into, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - at_);
  if (n > 0) std::memcpy(into, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

bool FrameReader::findNextHeader() {
  static constexpr std::string_view kName = "content-length:";
  std::size_t matched = 0;
  while (matched < kName.size()) {
    const int c = source_.get();
    if (c < 0) return false;
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    if (lower == kName[matched]) {
      ++matched;
    } else {
      // No proper start of the name recurs inside it, so a miss starts over.
      matched = lower == kName[0] ? 1 : 0;
    }
  }
  carried_ = "Content-Length:";
  return true;
}

Frame FrameReader::next() {
  if (lost_) {
    lost_ = false;
    if (!findNextHeader()) return Frame{};
  }
  Frame frame;
  std::string line;
  std::optional<std::uint64_t> length;
  std::string problem;
  std::size_t lines = 0;
  bool started = false;
  for (;;) {
    line = std::move(carried_);
    carried_.clear();
    const LineRead read = readHeaderLine(source_, line);
    if (read == LineRead::end) return Frame{};
    if (read == LineRead::line && line.empty()) {
      if (!started) continue;  // blank lines between frames
      break;
    }
    started = true;
    // Past the limit a line is still read for its length, so that the body can be passed over.
    if (++lines > kMaxHeaderLines) problem = "too many header lines";
    if (read == LineRead::tooLong) {
      problem = "a header line too long";
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      if (problem.empty()) problem = "a header line without \":\"";
      continue;
    }
    if (sameIgnoringCase(trimmed(std::string_view(line).substr(0, colon)), "Content-Length")) {
      length = parseLength(trimmed(std::string_view(line).substr(colon + 1)));
      if (!length) {
        problem = "a Content-Length that is no length";
        break;  // the body cannot be told from what follows
      }
    }
  }
  if (!length && problem.empty()) problem = "no Content-Length header";
  if (length && *length > kMaxBodyBytes && problem.empty()) {
    problem = "a body larger than the server takes";
  }
  if (!problem.empty()) {
    frame.status = Frame::Status::malformed;
    frame.problem = std::move(problem);
    // A known length keeps the stream in step: its body is dropped.
    if (!length) {
      lost_ = true;
    } else if (!skipBytes(source_, *length)) {
      return Frame{};
    }
    return frame;
  }
  if (!readBody(source_, std::size_t(*length), frame.body)) return Frame{};
  frame.status = Frame::Status::message;
  return frame;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace vell::lsp
