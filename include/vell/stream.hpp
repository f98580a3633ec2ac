#pragma once
// Converting as a stream: the input given whole or read through a source
// piece by piece, the output handed to a sink as it is made. Neither is held
// twice in memory, and a front end (a file, a pipe, a language's own string)
// decides where the bytes come from and go.
//
//   std::string binary;
//   vell::StringSink sink(binary);
//   if (std::optional<vell::Fault> fault = vell::compile(text, sink)) report(*fault);
//
// Compiles as C++17.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export.h"
#include "fault.hpp"
#include "reading.hpp"

namespace vell {

namespace detail {
class OutputBuffer;
}  // namespace detail

// Where a conversion's output goes.
class VELL_API ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be taken; nothing more is sent then.
  virtual bool write(std::string_view bytes) = 0;
  // After a failed write: the fault that says so, with the system's reason
  // and error number where the sink has them (see writeFaultOf).
  virtual Fault writeFault() const { return Fault(FaultKind::outputNotWritten); }
  // Whether the sink wants to be told the whole output's size before the
  // first write, where finding it costs a pass of its own.
  virtual bool wantsSize() const { return false; }
  // Told once, before the first write, when the whole output's size is
  // known. May throw std::bad_alloc when that much cannot be held.
  virtual void expect(std::uint64_t /*bytes*/) {}
  // Whether what the sink took before a fault is never seen: its owner drops
  // it when the conversion ends in a fault (a file emptied or never put in
  // place). A conversion may then write as it checks, instead of checking
  // the whole input before writing anything.
  virtual bool dropsWrittenOnFault() const { return false; }
  // Whether writes may come from a second thread while the next bytes are
  // made: a sink whose writes are system calls, which then overlap the work.
  // Writes still come one at a time and in order.
  virtual bool writesFromAnotherThread() const { return false; }
};

// The fault of a write that failed with the C library's error number
// `error` (errno), its reason the system's words; the plain fault when
// `error` is 0.
[[nodiscard]] VELL_API Fault writeFaultOf(int error);

// Takes every byte and keeps none: converting for the faults alone.
class VELL_API DiscardingSink final : public ByteSink {
 public:
  bool write(std::string_view) override { return true; }
  bool dropsWrittenOnFault() const override { return true; }
};

// Appends the output to a string, reserved once to the output's size.
class VELL_API StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view bytes) override;
  bool wantsSize() const override { return true; }
  void expect(std::uint64_t bytes) override;

 private:
  std::string& out_;
};

// Gathers many small writes into few large ones on their way to a sink, as
// the conversions' own output does: a sink whose writes are system calls
// gets each full buffer on a second thread while the next is filled. After a
// failed write the rest is dropped at once.
class VELL_API BufferedWriter {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = kDefaultCapacity);
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  ~BufferedWriter();

  void write(std::string_view bytes);
  // Sends what is left. False when any write to the sink failed: the sink's
  // writeFault() says why.
  [[nodiscard]] bool finish();

 private:
  std::unique_ptr<detail::OutputBuffer> buffer_;
};

// Where a conversion's input comes from when it is read piece by piece.
class VELL_API ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Puts up to `room` bytes at `into` and gives how many: 0 at the end,
  // nothing when reading failed.
  virtual std::optional<std::size_t> read(char* into, std::size_t room) = 0;
  // About how many bytes the input holds (a regular file's size), 0 when
  // unknown: only a guide for sizing what the conversion builds.
  virtual std::uint64_t sizeHint() const { return 0; }
  // After a failed read: the fault that says so, with the system's reason
  // where the source has one.
  virtual Fault readFault() const { return Fault(FaultKind::inputNotOpened); }
  // Whether readAgain() can give bytes read before (a file on disk): a
  // reader then passes over a long line that may turn out to be ignored
  // instead of holding it, and reads it again only if it is kept after all.
  virtual bool canReadAgain() const { return false; }
  // Puts the `size` bytes from `offset` (counted from the first byte read)
  // at `into` again, without moving where read() goes on. False when they
  // cannot be read whole.
  virtual bool readAgain(std::uint64_t /*offset*/, char* /*into*/, std::size_t /*size*/) {
    return false;
  }
};

// Compiles a text source given whole, exactly as read from a file (carriage
// returns are dropped and a 0x1A byte ends the text). Every check is made
// before the first byte reaches `sink`: after a fault in the text the sink
// has received nothing. Running out of memory and a failed write are faults
// too. A text of a megabyte or more is read in parts on up to `threads`
// threads, one a processor when 0; 1 keeps the work on the calling thread,
// as a caller compiling many texts at once may want. The bytes written are
// the same either way.
[[nodiscard]] VELL_API std::optional<Fault> compile(std::string_view text, ByteSink& sink,
                                                    unsigned threads = 0);

// The same, reading the text from `source` through one buffer of a megabyte
// that each piece reuses: the text is never whole in memory. A line longer
// than a few megabytes is held whole only when the source cannot read it
// again or the line turns out to be kept (a name, key or value).
[[nodiscard]] VELL_API std::optional<Fault> compile(ByteSource& source, ByteSink& sink);

// Decompiles a binary file given whole (records link to each other by file
// offset, so it is read in place). The file is checked before the first
// byte reaches `sink`, or, for a sink that drops its bytes after a fault,
// while they are written: after a fault the sink holds nothing that is kept.
[[nodiscard]] VELL_API std::optional<Fault> decompile(std::string_view binary, ByteSink& sink,
                                                      Reading reading = Reading::strict);

}  // namespace vell
