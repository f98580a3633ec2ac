#include "framing.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vell::lsp {

namespace {

constexpr std::size_t kMaxHeaderLine = 1024;
constexpr std::size_t kMaxHeaderLines = 32;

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

// A decimal length with no sign and no other bytes; nullopt past kMaxBodyBytes.
std::optional<std::size_t> parseLength(std::string_view text, bool& tooLarge) {
  tooLarge = false;
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::size_t(c - '0');
    if (value > kMaxBodyBytes) {
      tooLarge = true;
      return std::nullopt;
    }
  }
  return value;
}

enum class LineRead { line, tooLong, end };

// One header line without its CR LF (a lone LF ends it too).
LineRead readHeaderLine(ByteSource& source, std::string& line) {
  line.clear();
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
bool skipBytes(ByteSource& source, std::size_t size) {
  char buffer[4096];
  while (size > 0) {
    const std::size_t want = std::min(size, sizeof buffer);
    const std::size_t got = source.read(buffer, want);
    if (got == 0) return false;
    size -= got;
  }
  return true;
}

}  // namespace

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

Frame readFrame(ByteSource& source) {
  Frame frame;
  std::string line;
  std::optional<std::size_t> length;
  bool tooLarge = false;
  std::string problem;
  std::size_t lines = 0;
  bool started = false;
  for (;;) {
    const LineRead read = readHeaderLine(source, line);
    if (read == LineRead::end) return Frame{};
    if (read == LineRead::line && line.empty()) {
      if (!started) continue;  // blank lines between frames
      break;
    }
    started = true;
    if (++lines > kMaxHeaderLines) {
      problem = "too many header lines";
      continue;
    }
    if (read == LineRead::tooLong) {
      problem = "a header line too long";
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      problem = "a header line without \":\"";
      continue;
    }
    if (sameIgnoringCase(trimmed(std::string_view(line).substr(0, colon)), "Content-Length")) {
      bool large = false;
      length = parseLength(trimmed(std::string_view(line).substr(colon + 1)), large);
      tooLarge = tooLarge || large;
      if (!length && !large) problem = "a Content-Length that is no length";
    }
  }
  if (tooLarge && problem.empty()) {
    problem = "a body larger than the server takes";
  }
  if (!length && problem.empty()) problem = "no Content-Length header";
  if (!problem.empty()) {
    frame.status = Frame::Status::malformed;
    frame.problem = std::move(problem);
    // A length that is known keeps the stream in step: its body is dropped.
    if (length && !skipBytes(source, *length)) return Frame{};
    return frame;
  }
  frame.body.resize(*length);
  if (*length > 0 && source.read(frame.body.data(), *length) != *length) return Frame{};
  frame.status = Frame::Status::message;
  return frame;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace vell::lsp
