#pragma once
// Compiling as one call: text source bytes in, binary file bytes out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "output/byte_sink.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

// `text` holds a text source exactly as read from a file: carriage returns
// are dropped and a 0x1A byte ends the text here, on every platform. Every
// check is made before the first byte reaches `sink`, so after a fault in the
// text the sink has received nothing. Running out of memory and a failed
// write to the sink are faults too.
std::optional<Fault> compileText(std::string_view text, ByteSink& sink);

// Where a text source comes from when it is read piece by piece.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Puts up to `room` bytes at `into` and gives how many: 0 at the end of the
  // text, nothing when reading failed.
  virtual std::optional<std::size_t> read(char* into, std::size_t room) = 0;
  // About how many bytes the text holds (a regular file's size), 0 when
  // unknown: only a guide for sizing the string index.
  virtual std::uint64_t expectedBytes() const { return 0; }
};

// The same as compileText, reading the text through one buffer of a
// megabyte that each piece reuses: the text is never whole in memory. A
// failed read is the fault inputNotOpened.
std::optional<Fault> compileFrom(TextSource& source, ByteSink& sink);

}  // namespace vell::detail
