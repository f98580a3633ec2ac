/*
 * Gathers output in one block of memory and hands it to the file when the block is full or finish
 * is called. The first failed write sets a lasting flag that turns later writes into no-ops, so
 * callers need not check each call and learn of it from finish. Nothing is written on destruction:
 * without finish, the bytes still held are lost.
 */
#include "output_buffer.hpp"

#include <algorithm>
#include <cstring>

#include "console.hpp"
#include "files.hpp"
#include "messages.hpp"

namespace vell {

OutputBuffer::OutputBuffer(OutputFile& file) : file_(file), buffer_(new char[kCapacity]) {}

void OutputBuffer::flush() {
  // The buffer counts as empty even after a failure, so the caller's next copy still lands within
  // bounds.
  if (used_ != 0 && !failed_ && !file_.write(buffer_.get(), used_)) failed_ = true;
  used_ = 0;
}

// Once a write has failed nothing more can reach the file, so every later
// call returns at once: a deep tree's indentation alone can run to terabytes,
// which must not be produced just to be thrown away.

void OutputBuffer::write(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    if (used_ == kCapacity) flush();
    // With 3 bytes free and 5 to write, 3 are copied, the next round flushes, and the last 2 start
    // the emptied buffer.
    std::size_t n = std::min(bytes.size(), kCapacity - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

// Shifts fix the byte order whatever the machine: 0x12345678 is stored as 78 56 34 12.
void OutputBuffer::writeWord(std::uint32_t word) {
  if (failed_) return;
  reserveRoom(4);
  char* out = buffer_.get() + used_;
  out[0] = char(word & 0xFF);
  out[1] = char((word >> 8) & 0xFF);
  out[2] = char((word >> 16) & 0xFF);
  out[3] = char((word >> 24) & 0xFF);
  used_ += 4;
}

void OutputBuffer::writeByte(char byte) {
  if (failed_) return;
  reserveRoom(1);
  buffer_[used_++] = byte;
}

void OutputBuffer::writeText(std::string_view text) {
  while (!failed_) {
    // An empty view may hold a null pointer, which memchr must not be given.
    const void* found = text.empty() ? nullptr : std::memchr(text.data(), '\n', text.size());
    if (!found) {
      write(text);
      return;
    }
    std::size_t line = std::size_t(static_cast<const char*>(found) - text.data());
    // A carriage return already before the line feed is kept, so "a\r\n" comes out as "a\r\r\n".
    write(text.substr(0, line));
    write("\r\n");
    text.remove_prefix(line + 1);
  }
}

void OutputBuffer::writeSpaces(std::size_t count) {
  while (count != 0 && !failed_) {
    if (used_ == kCapacity) flush();
    std::size_t n = std::min(count, kCapacity - used_);
    std::memset(buffer_.get() + used_, ' ', n);
    used_ += n;
    count -= n;
  }
}

bool OutputBuffer::finish() {
  flush();
  // The close is made even after a failed write, so the stream is released in both cases.
  bool closed = file_.close();
  return !failed_ && closed;
}

void finishOrStop(OutputBuffer& buffer, OutputFile& file) {
  if (buffer.finish()) return;
  file.discardContents();
  fatalStop(msg::kOutputNotWritten, Layout::spaced);
}

}  // namespace vell
