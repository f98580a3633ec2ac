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

// Where frames are read from: a file descriptor, or bytes in memory (tests, fuzzing).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, or -1 at the end.
  virtual int get() = 0;
  // Up to `size` bytes; fewer only at the end.
  virtual std::size_t read(char* into, std::size_t size) = 0;
  // True when a byte can be had without waiting for the client.
  virtual bool ready() = 0;
};

// Reads a file descriptor through a buffer of its own, so that what is
// already waiting can be told apart from what is still to come.
class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}
  int get() override;
  std::size_t read(char* into, std::size_t size) override;
  bool ready() override;

 private:
  bool fill();
  int descriptor_;
  char buffer_[1 << 16];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int get() override;
  std::size_t read(char* into, std::size_t size) override;
  bool ready() override { return at_ < bytes_.size(); }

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

// Cuts frames from a source. A body is stored as its bytes arrive, never
// set aside in advance for the length a header claims. A refused frame
// whose length is known (a body past kMaxBodyBytes, a header block too long
// or holding a line it cannot read) has its body read and dropped. A frame
// whose length cannot be known (no Content-Length, or one that is no
// decimal number) leaves its body, if any, in the way: the reader then
// drops bytes up to the next "Content-Length:" that starts a header line or
// follows the dropped body directly, and takes the next frame from there.
class FrameReader {
 public:
  explicit FrameReader(ByteSource& source) : source_(source) {}

  // The next frame; `end` when the input ends before a frame begins or
  // inside one.
  Frame next();

 private:
  bool findNextHeader();
  ByteSource& source_;
  // The header block read last had no length: its body must be passed over.
  bool lost_ = false;
  // Bytes of a header line already consumed while finding it again.
  std::string carried_;
};

// The frame that carries `body`.
std::string frame(std::string_view body);

}  // namespace vell::lsp
