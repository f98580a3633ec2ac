#pragma once
// The one large buffer every output byte passes through on its way to the
// file. Binary output goes through `write`; text output through `writeText`,
// which stores every line feed as carriage return + line feed. A failed
// write is remembered and reported by `finish`.

#include <cstdint>
#include <memory>
#include <string_view>

namespace vell {

class OutputFile;

class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  explicit OutputBuffer(OutputFile& file);

  void write(std::string_view bytes);
  void writeWord(std::uint32_t word);  // little-endian
  void writeByte(char byte);
  void writeText(std::string_view text);  // line feed becomes CR LF
  void writeSpaces(std::size_t count);

  // Writes what is left and closes the file. False when any write or the close failed.
  bool finish();

  // Direct filling, for writers of many short pieces: `room` returns where
  // the next `count` bytes go, writing out the buffer first when they do not
  // fit, and `advance` takes in the bytes filled up to `end`. Null when
  // `count` is more than the buffer holds or a write has failed; the caller
  // then falls back to the calls above.
  char* room(std::size_t count) {
    if (kCapacity - used_ < count) {
      if (count > kCapacity) return nullptr;
      flush();
    }
    return failed_ ? nullptr : buffer_.get() + used_;
  }
  void advance(const char* end) { used_ = std::size_t(end - buffer_.get()); }

 private:
  void flush();
  void reserveRoom(std::size_t count) {
    if (kCapacity - used_ < count) flush();
  }

  OutputFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Writes everything through `finish`; on failure the output is cut back to
// empty and the run stops with "Error: Output file could not be written".
void finishOrStop(OutputBuffer& buffer, OutputFile& file);

}  // namespace vell
