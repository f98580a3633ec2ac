#pragma once
// The messages users see for each fault kind, written out once for every
// suite to compare against: the library's own table must agree with these,
// and a suite names a kind instead of repeating its text. The spellings are
// the ones users know ("barckets", "ouput") and are kept exactly.

#include <string>
#include <string_view>

#include "vell/fault.hpp"

namespace vell::testing {

// The message of a kind that names no line; for the line-numbered kinds the
// part after "Error: Check line N".
constexpr std::string_view expectedText(FaultKind kind) {
  switch (kind) {
    case FaultKind::inputNotOpened: return "Error: Input file could not be opened";
    case FaultKind::textBlank: return "Error: Input file is blank";
    case FaultKind::firstLine: return "Error: Check first line for opening bracket placement";
    case FaultKind::indentation: return " for indentation";
    case FaultKind::valueAfterEquals: return " for a value after the equals sign";
    case FaultKind::bracketCount:
      return "Error: Number of opening barckets does not match number of closing brackets";
    case FaultKind::tooLarge: return "Error: Output file would exceed 4 GiB";
    case FaultKind::outOfMemory: return "Error: Not enough memory to convert the input file";
    case FaultKind::binaryBlank: return "Error: Input file blank";
    case FaultKind::noEntries: return "Error: No entries in output file";
    case FaultKind::damagedTooShort: return "Error: Input file is damaged (shorter than 12 bytes)";
    case FaultKind::damagedPoolStart:
      return "Error: Input file is damaged (string pool start out of range)";
    case FaultKind::damagedUnterminated:
      return "Error: Input file is damaged (last string not terminated)";
    case FaultKind::damagedRecordOverrun:
      return "Error: Input file is damaged (group record runs into the string pool)";
    case FaultKind::damagedRootSibling:
      return "Error: Input file is damaged (root group has a sibling)";
    case FaultKind::damagedTooLarge: return "Error: Input file is damaged (larger than 4 GiB)";
    case FaultKind::damagedHeader:
      return "Error: Input file is damaged (header is not the binary header)";
    case FaultKind::damagedOffset: return "Error: Input file is damaged (offset names no string)";
    case FaultKind::damagedOffsetPastEnd:
      return "Error: Input file is damaged (offset past the end of the file: the file is cut "
             "short)";
    case FaultKind::damagedLink:
      return "Error: Input file is damaged (link leads to no group record)";
    case FaultKind::damagedStrayRecord:
      return "Error: Input file is damaged (group record that no link leads to)";
    case FaultKind::damagedAttributeCount:
      return "Error: Input file is damaged (negative attribute count)";
    case FaultKind::notTextable:
      return "Error: Input file holds a string the text form cannot carry";
    case FaultKind::textSource: return "Error: Input file is a text source, not a binary file";
    case FaultKind::outputNotOpened: return "Error: Output file could not be opened";
    case FaultKind::outputNotWritten: return "Error: Output file could not be written";
    case FaultKind::sameFile: return "Error: Input and output files are the same";
  }
  return "";
}

// The whole message of `kind`, at `line` for the line-numbered kinds.
inline std::string expectedMessage(FaultKind kind, std::uint64_t line = 0) {
  if (kind == FaultKind::indentation || kind == FaultKind::valueAfterEquals) {
    return "Error: Check line " + std::to_string(line) + std::string(expectedText(kind));
  }
  return std::string(expectedText(kind));
}

}  // namespace vell::testing
