#pragma once
// The base protocol's framing: each message is a header block ("Name: value"
// lines ending in CR LF, then an empty line) and a body of exactly
// Content-Length bytes. Bytes from the client are hostile: every header line
// and body is bounded, and a malformed frame is reported, skipped and
// reading goes on.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vell::lsp {

// Where frames are read from: a stream, or bytes in memory (tests, fuzzing).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, or -1 at the end.
  virtual int get() = 0;
  // Up to `size` bytes; fewer only at the end.
  virtual std::size_t read(char* into, std::size_t size) = 0;
};

class StreamSource : public ByteSource {
 public:
  explicit StreamSource(std::FILE* stream) : stream_(stream) {}
  int get() override { return std::fgetc(stream_); }
  std::size_t read(char* into, std::size_t size) override {
    return std::fread(into, 1, size, stream_);
  }

 private:
  std::FILE* stream_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int get() override;
  std::size_t read(char* into, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Frame {
  enum class Status { message, malformed, end };
  Status status = Status::end;
  std::string body;     // for a message
  std::string problem;  // for a malformed frame: what was wrong, in a few words
};

// The largest body taken; a longer one is skipped as malformed.
inline constexpr std::size_t kMaxBodyBytes = std::size_t(256) << 20;

// Reads the next frame. `end` when the input ends before a frame begins or
// inside one.
Frame readFrame(ByteSource& source);

// The frame that carries `body`.
std::string frame(std::string_view body);

}  // namespace vell::lsp
