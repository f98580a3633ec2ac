#pragma once
// The one table of fault kinds: for each its name as scripts see it, its
// message, and what it is about.

#include <cstddef>
#include <string_view>

#include "vell/fault.hpp"

namespace vell::detail {

// The number of kinds in the public FaultKind.
inline constexpr std::size_t kLibraryFaultKinds = 27;

struct FaultText {
  FaultKind kind;         // the row's own kind: the table is checked against it
  std::string_view name;  // as scripts see it: "damaged_offset"
  std::string_view text;  // for the line-numbered kinds, the part after the number
  bool numbered;          // "Error: Check line N" + text
  bool inData;            // lies in the data converted, not in files, memory or arguments
  bool aboutFiles;        // opening, reading or writing a file or sink: no C code of its own
};

// The row of `kind`; a number that names no kind (cast by a caller, or a
// kind added without a row) gets a row of its own, never a read past a table.
const FaultText& faultText(FaultKind kind) noexcept;

}  // namespace vell::detail
