#pragma once
// The one buffer every output byte passes through on its way to a sink.
// Writers fill it in place: `room` gives where the next bytes go, `advance`
// takes them in. Once a write to the sink has failed, everything after it is
// dropped at once, so a huge output is not produced just to be thrown away.
// A sink that takes writes from another thread gets a full buffer there
// while a second one is filled.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "background_writer.hpp"
#include "vell/stream.hpp"

namespace vell::detail {

class OutputBuffer {
 public:
  // A megabyte: the pages of a larger buffer cost more to touch the first
  // time than its fewer writes save (README, Benchmarks).
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  explicit OutputBuffer(ByteSink& sink, std::size_t capacity = kDefaultCapacity);

  // Room for `count` bytes, sending the buffer to the sink first when they do
  // not fit. Null when `count` is more than the buffer holds or a write has
  // failed; the caller then uses `write`, which takes any length.
  char* room(std::size_t count) {
    if (capacity_ - used_ < count) {
      if (count > capacity_) return nullptr;
      flush();
    }
    return failed_ ? nullptr : buffer_.get() + used_;
  }
  void advance(const char* end) { used_ = std::size_t(end - buffer_.get()); }

  void write(std::string_view bytes);
  void writeRepeated(char byte, std::uint64_t count);

  // Sends what is left. False when any write to the sink failed.
  bool finish();
  bool failed() const { return failed_; }

 private:
  void flush(bool last = false);

  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<char[]> spare_;  // filled while buffer_ is written aside
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
  BackgroundWriter writer_;  // last: it finishes with the buffers before they go
};

}  // namespace vell::detail
