#pragma once
// What can go wrong in a conversion or while reading a file, as a value: a
// kind, where it shows (the line of a text source, the byte position in a
// binary file), the exact message the console programs print for it, and for
// a file that could not be read, the operating system's reason.
//
// Compiles as C++17.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "export.h"

namespace vell {

// The faults the library gives. (The console programs add one of their own,
// about their command line.)
enum class FaultKind : std::uint8_t {
  // Files.
  inputNotOpened,  // a file cannot be opened or read; see Fault::reason()
  // Text sources (Fault::line() says where).
  textBlank,
  firstLine,
  indentation,       // "Error: Check line N for indentation"
  valueAfterEquals,  // "Error: Check line N for a value after the equals sign"
  bracketCount,
  // Either direction.
  tooLarge,
  outOfMemory,
  // Binary files (Fault::position() says where, where there is a place).
  binaryBlank,
  noEntries,
  damagedTooShort,
  damagedPoolStart,
  damagedUnterminated,
  damagedRecordOverrun,
  damagedRootSibling,
  damagedTooLarge,
  // Binary files read strictly (vell::Reading::strict), each at its byte position.
  damagedHeader,          // the first 8 bytes are not the binary header
  damagedOffset,          // a name, key or value offset that names no string of the pool
  damagedOffsetPastEnd,   // the same, past the end of the file: the file was cut short
  damagedLink,            // a sibling or first-child link that leads to no record
  damagedStrayRecord,     // a record that no link leads to
  damagedAttributeCount,  // an attribute count with its top bit set
  // Decompiling strictly: a name, key or value that its text line would not
  // read back as the same string. Fault::reason() names it and what breaks.
  notTextable,
  // Read strictly: bytes that detect() judges a text source, given where a
  // binary file is expected.
  textSource,
  // Output files and sinks (Fault::reason() gives the system's words).
  outputNotOpened,   // a file to write cannot be created or emptied
  outputNotWritten,  // a sink refused bytes, or a file could not be written or closed
  sameFile,          // the output named is the input file itself
};

class VELL_API Fault {
 public:
  explicit Fault(FaultKind kind, std::uint64_t line = 0) noexcept : kind_(kind), line_(line) {}

  // A binary file's fault at the word or string at byte `position`.
  [[nodiscard]] static Fault atPosition(FaultKind kind, std::uint64_t position) noexcept {
    Fault fault(kind);
    fault.position_ = position;
    return fault;
  }
  // A fault with words on what is at fault, beyond its kind (see reason()).
  [[nodiscard]] static Fault withReason(FaultKind kind, std::uint64_t position,
                                        std::string reason) {
    Fault fault = atPosition(kind, position);
    fault.reason_ = std::move(reason);
    return fault;
  }
  // A text source's fault at `line`, with words on why (see reason()).
  [[nodiscard]] static Fault atLineWithReason(FaultKind kind, std::uint64_t line,
                                              std::string reason) {
    Fault fault(kind, line);
    fault.reason_ = std::move(reason);
    return fault;
  }
  // A file's fault with the operating system's error number (errno on POSIX,
  // the Windows error code on Windows) and its text.
  [[nodiscard]] static Fault fromSystem(FaultKind kind, int systemError, std::string reason) {
    Fault fault(kind);
    fault.systemError_ = systemError;
    fault.reason_ = std::move(reason);
    return fault;
  }

  [[nodiscard]] FaultKind kind() const noexcept { return kind_; }
  // The line of the text source where the fault shows; 0 when it has none.
  [[nodiscard]] std::uint64_t line() const noexcept { return line_; }
  // The byte position in a binary file of the word or string at fault: the
  // word at 8 for the pool's start, a record for one that runs into the pool
  // (its attribute count when its pairs do), a root record's sibling word,
  // the start of the last, unterminated string. 0 where there is no place.
  [[nodiscard]] std::uint64_t position() const noexcept { return position_; }
  // The message exactly as the console programs print it ("Error: ...").
  [[nodiscard]] std::string message() const;
  // The message in the library's own words, which every front end but the
  // console programs shows: message() with the programs' one misspelling
  // ("barckets") mended.
  [[nodiscard]] std::string ownMessage() const;
  // The same message written to `into`, at most `room` bytes and no
  // terminating zero, without taking memory: for a program that has run out
  // of it. Gives the number of bytes written.
  std::size_t writeMessage(char* into, std::size_t room) const noexcept;
  // Why, beyond the kind: the operating system's reason for a file that
  // could not be opened, read or written ("No such file or directory"), or
  // which string the text form cannot carry and what breaks; empty when the
  // fault has none. Printed after the message:
  // "config.bin: Error: Input file could not be opened (No such file or directory)".
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
  // The operating system's error number behind reason(); 0 when none.
  [[nodiscard]] int systemError() const noexcept { return systemError_; }
  // True for the faults that lie in the data converted (a malformed text, a
  // damaged or too large file), false for files, command lines and memory.
  [[nodiscard]] bool isDataFault() const noexcept;
  // The kind's name as scripts and other languages see it: "damaged_offset".
  [[nodiscard]] std::string_view kindName() const noexcept;

  friend bool operator==(const Fault& a, const Fault& b) noexcept {
    return a.kind_ == b.kind_ && a.line_ == b.line_ && a.position_ == b.position_ &&
           a.systemError_ == b.systemError_ && a.reason_ == b.reason_;
  }
  friend bool operator!=(const Fault& a, const Fault& b) noexcept { return !(a == b); }

 private:
  FaultKind kind_;
  int systemError_ = 0;
  std::uint64_t line_ = 0;
  std::uint64_t position_ = 0;
  std::string reason_;
};

// What Result::value() throws when the result holds a fault: the caller did
// not look first. Its what() says which fault it was.
class VELL_API BadResultAccess : public std::logic_error {
 public:
  explicit BadResultAccess(const Fault& fault)
      : std::logic_error("vell::Result::value() of a fault: " + fault.message()), fault_(fault) {}
  [[nodiscard]] const Fault& fault() const noexcept { return fault_; }

 private:
  Fault fault_;
};

// A value or the fault that prevented it. value() checks: on a fault it
// throws BadResultAccess, a clear failure at the mistake. The operators * and
// -> and fault() do not: asking them for the alternative the result does not
// hold is a caller's mistake, checked by an assertion in debug builds and
// undefined otherwise.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Fault fault) : state_(std::in_place_index<1>, std::move(fault)) {}

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // The value; BadResultAccess when there is none.
  [[nodiscard]] T& value() & {
    checkValue();
    return *valueIf();
  }
  [[nodiscard]] const T& value() const& {
    checkValue();
    return *valueIf();
  }
  [[nodiscard]] T&& value() && {
    checkValue();
    return std::move(*valueIf());
  }
  // Only when ok().
  [[nodiscard]] T& operator*() & noexcept { return *valueIf(); }
  [[nodiscard]] const T& operator*() const& noexcept { return *valueIf(); }
  [[nodiscard]] T&& operator*() && noexcept { return std::move(*valueIf()); }
  [[nodiscard]] T* operator->() & noexcept { return valueIf(); }
  [[nodiscard]] const T* operator->() const& noexcept { return valueIf(); }
  // A pointer into a temporary result would outlive it: what it reads (a
  // document's groups, say) would dangle at the end of the statement.
  T* operator->() && = delete;
  const T* operator->() const&& = delete;

  // Only when !ok().
  [[nodiscard]] const Fault& fault() const noexcept {
    const Fault* fault = std::get_if<1>(&state_);
    assert(fault != nullptr && "Result::fault() of a result that holds a value");
    return *fault;
  }

 private:
  void checkValue() const {
    if (const Fault* fault = std::get_if<1>(&state_)) throw BadResultAccess(*fault);
  }
  T* valueIf() noexcept {
    T* value = std::get_if<0>(&state_);
    assert(value != nullptr && "Result::value() of a result that holds a fault");
    return value;
  }
  const T* valueIf() const noexcept {
    const T* value = std::get_if<0>(&state_);
    assert(value != nullptr && "Result::value() of a result that holds a fault");
    return value;
  }

  std::variant<T, Fault> state_;
};

}  // namespace vell
