#pragma once
// The one table of fault texts: for each kind its message and the layout the
// console programs print it in. It holds the library's kinds and, after
// them, the kinds only the programs give.

#include <cstddef>
#include <string_view>

#include "vell/fault.hpp"

namespace vell {

namespace detail {
// The number of kinds in the public FaultKind.
inline constexpr std::size_t kLibraryFaultKinds = 24;
}  // namespace detail

namespace detail {
// The programs' kinds are numbered from here, far from the library's, so that
// a kind added to the library never takes one of their numbers.
inline constexpr std::size_t kFirstProgramFault = 0xF0;
inline constexpr std::size_t kProgramFaultKinds = 4;
}  // namespace detail

// The faults of the programs' command lines and output files. The library
// never gives them, so they are not public kinds; they are FaultKind values
// all the same, so that one Fault carries either.
struct ProgramFault {
  static constexpr FaultKind incorrectUsage = FaultKind(detail::kFirstProgramFault + 0);
  static constexpr FaultKind outputNotOpened = FaultKind(detail::kFirstProgramFault + 1);
  static constexpr FaultKind outputNotWritten = FaultKind(detail::kFirstProgramFault + 2);
  static constexpr FaultKind sameFile = FaultKind(detail::kFirstProgramFault + 3);
};

namespace detail {

enum class Layout {
  spaced,  // line end, message, line end, line end, prompt
  tight,   // message, line end, prompt
};

struct FaultText {
  FaultKind kind;         // the row's own kind: the table is checked against it
  std::string_view name;  // as scripts see it: "damaged_offset"
  std::string_view text;  // for the line-numbered kinds, the part after the number
  Layout layout;
  bool numbered;  // "Error: Check line N" + text
  bool inData;    // lies in the data converted, not in files, memory or arguments
};

// The row of `kind`; a number that names no kind (cast by a caller, or a
// kind added without a row) gets a row of its own, never a read past a table.
const FaultText& faultText(FaultKind kind) noexcept;

}  // namespace detail
}  // namespace vell
