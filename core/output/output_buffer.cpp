/*
 * Gathers output in a fixed block and hands it to the writer when full; a failure reported there
 * sticks, so later bytes are dropped and finish returns false.
 */
#include "output_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace vell::detail {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : buffer_(new char[capacity]), capacity_(capacity), writer_(sink) {}

void OutputBuffer::flush(bool last) {
  // The last call must reach the writer even with nothing buffered.
  if ((used_ != 0 || last) && !failed_) {
    // The bytes handed aside stay untouched in what becomes the spare buffer.
    if (writer_.write(std::string_view(buffer_.get(), used_), last)) {
      // Allocated only once a write has gone aside, then reused by swapping.
      if (!spare_) spare_.reset(new char[capacity_]);
      std::swap(buffer_, spare_);
    }
    failed_ = writer_.failed();
  }
  used_ = 0;
}

void OutputBuffer::write(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    if (used_ == capacity_) flush();
    const std::size_t n = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void OutputBuffer::writeRepeated(char byte, std::uint64_t count) {
  while (count != 0 && !failed_) {
    if (used_ == capacity_) flush();
    // The minimum is taken in 64 bits, before narrowing, so a huge count is not truncated.
    const std::size_t n = std::size_t(std::min<std::uint64_t>(count, capacity_ - used_));
    std::memset(buffer_.get() + used_, byte, n);
    used_ += n;
    count -= n;
  }
}

bool OutputBuffer::finish() {
  flush(true);
  return !failed_;
}

}  // namespace vell::detail
