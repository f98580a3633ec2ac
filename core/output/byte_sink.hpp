#pragma once
// Where a conversion's output goes: a file, a string in memory, a pipe.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fault/fault_table.hpp"
#include "vell/convert.hpp"

namespace vell::detail {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be taken; nothing more is sent then.
  virtual bool write(std::string_view bytes) = 0;
  // After a failed write: the fault that says so, with the system's reason
  // where the sink has one.
  virtual Fault writeFault() const { return Fault(ProgramFault::outputNotWritten); }
  // Whether the sink wants to be told the whole output's size before the
  // first write, where finding it costs a pass of its own.
  virtual bool wantsSize() const { return false; }
  // Told once, before the first write, when the whole output's size is known.
  virtual void expect(std::uint64_t /*bytes*/) {}
  // Whether what the sink took before a fault is never seen: its owner drops
  // it when the conversion ends in a fault (a file emptied or never put in
  // place). A conversion may then write as it checks, instead of checking
  // the whole input before writing anything.
  virtual bool dropsWrittenOnFault() const { return false; }
  // Whether writes may come from a second thread while the next bytes are
  // made: a sink whose writes are system calls, which then overlap the work.
  virtual bool writesFromAnotherThread() const { return false; }
};

// Takes every byte and keeps none: checking converts for the faults only.
class DiscardingSink final : public ByteSink {
 public:
  bool write(std::string_view) override { return true; }
  bool dropsWrittenOnFault() const override { return true; }
};

// The fault of a write that failed with the C library's `error` (errno); the
// plain fault when it is 0.
inline Fault writeFaultOf(int error) {
  if (error == 0) return Fault(ProgramFault::outputNotWritten);
  return Fault::fromSystem(ProgramFault::outputNotWritten, error, std::strerror(error));
}

// Collects the output in a string. A string that cannot grow any more is out
// of memory like any other allocation.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(std::string_view bytes) override {
    try {
      out_.append(bytes);
    } catch (const std::length_error&) {
      throw std::bad_alloc();
    }
    return true;
  }
  bool wantsSize() const override { return true; }
  void expect(std::uint64_t bytes) override {
    if (bytes > out_.max_size()) throw std::bad_alloc();
    out_.reserve(std::size_t(bytes));
  }

 private:
  std::string& out_;
};

// Writes the output into memory the caller provides once the output's size
// is known. Bytes beyond that size are refused.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(OutputMemory& memory) : memory_(memory) {}
  bool write(std::string_view bytes) override {
    if (bytes.size() > left_) return false;
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
    left_ -= bytes.size();
    return true;
  }
  bool wantsSize() const override { return true; }
  void expect(std::uint64_t bytes) override {
    at_ = memory_.take(bytes);
    if (at_ == nullptr) throw std::bad_alloc();
    left_ = bytes;
  }

 private:
  OutputMemory& memory_;
  char* at_ = nullptr;
  std::uint64_t left_ = 0;
};

}  // namespace vell::detail
