#pragma once
// What can go wrong in a conversion, as a value: a kind, the line of the text
// source where it shows (0 where there is none), and the exact message the
// console programs print for it.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace vell {

enum class FaultKind : std::uint8_t {
  // Files and command lines (the programs).
  incorrectUsage,
  inputNotOpened,
  outputNotOpened,
  outputNotWritten,
  sameFile,
  // Text sources.
  textBlank,
  firstLine,
  indentation,       // "Error: Check line N for indentation"
  valueAfterEquals,  // "Error: Check line N for a value after the equals sign"
  bracketCount,
  // Either direction.
  tooLarge,
  outOfMemory,
  // Binary files.
  binaryBlank,
  noEntries,
  damagedTooShort,
  damagedPoolStart,
  damagedUnterminated,
  damagedRecordOverrun,
  damagedRootSibling,
  damagedTooLarge,
};

class Fault {
 public:
  explicit Fault(FaultKind kind, std::uint64_t line = 0) : kind_(kind), line_(line) {}

  FaultKind kind() const { return kind_; }
  // The line of the text source where the fault shows; 0 when it has none.
  std::uint64_t line() const { return line_; }
  // The message exactly as the console programs print it ("Error: ...").
  std::string message() const;
  // True for the faults that lie in the data converted (a malformed text, a
  // damaged or too large file), false for files, command lines and memory.
  bool isDataFault() const;

  friend bool operator==(const Fault&, const Fault&) = default;

 private:
  FaultKind kind_;
  std::uint64_t line_;
};

// A value or the fault that prevented it.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Fault fault) : state_(std::in_place_index<1>, fault) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok().
  const Fault& fault() const { return std::get<1>(state_); }

 private:
  std::variant<T, Fault> state_;
};

}  // namespace vell
