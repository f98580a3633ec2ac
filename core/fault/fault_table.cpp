#include "fault_table.hpp"

#include <array>
#include <string>

namespace vell::detail {

namespace {

// Each public kind is named here: one added to FaultKind without a row draws
// -Wswitch (an error in the debug build), and kLibraryFaultKinds must grow.
constexpr bool isLibraryKind(FaultKind kind) {
  switch (kind) {
    case FaultKind::inputNotOpened:
    case FaultKind::textBlank:
    case FaultKind::firstLine:
    case FaultKind::indentation:
    case FaultKind::valueAfterEquals:
    case FaultKind::bracketCount:
    case FaultKind::tooLarge:
    case FaultKind::outOfMemory:
    case FaultKind::binaryBlank:
    case FaultKind::noEntries:
    case FaultKind::damagedTooShort:
    case FaultKind::damagedPoolStart:
    case FaultKind::damagedUnterminated:
    case FaultKind::damagedRecordOverrun:
    case FaultKind::damagedRootSibling:
    case FaultKind::damagedTooLarge:
    case FaultKind::damagedHeader:
    case FaultKind::damagedOffset:
    case FaultKind::damagedOffsetPastEnd:
    case FaultKind::damagedLink:
    case FaultKind::damagedStrayRecord:
    case FaultKind::damagedAttributeCount:
    case FaultKind::notTextable:
    case FaultKind::textSource: return true;
  }
  return false;
}
static_assert(isLibraryKind(FaultKind(kLibraryFaultKinds - 1)) &&
                  !isLibraryKind(FaultKind(kLibraryFaultKinds)),
              "kLibraryFaultKinds counts the public kinds");

// Indexed by FaultKind, each row naming its kind. The spelling of every text
// is what users know and script against, and is kept exactly.
constexpr std::array<FaultText, kLibraryFaultKinds> kLibraryTable{{
    {FaultKind::inputNotOpened, "input_not_opened", "Error: Input file could not be opened",
     Layout::spaced, false, false},
    {FaultKind::textBlank, "text_blank", "Error: Input file is blank", Layout::tight, false, true},
    {FaultKind::firstLine, "first_line", "Error: Check first line for opening bracket placement",
     Layout::tight, false, true},
    {FaultKind::indentation, "indentation", " for indentation", Layout::tight, true, true},
    {FaultKind::valueAfterEquals, "value_after_equals", " for a value after the equals sign",
     Layout::tight, true, true},
    {FaultKind::bracketCount, "bracket_count",
     "Error: Number of opening barckets does not match number of closing brackets", Layout::spaced,
     false, true},
    {FaultKind::tooLarge, "too_large", "Error: Output file would exceed 4 GiB", Layout::spaced,
     false, true},
    {FaultKind::outOfMemory, "out_of_memory", "Error: Not enough memory to convert the input file",
     Layout::spaced, false, false},
    {FaultKind::binaryBlank, "binary_blank", "Error: Input file blank", Layout::spaced, false,
     true},
    {FaultKind::noEntries, "no_entries", "Error: No entries in output file", Layout::spaced, false,
     true},
    {FaultKind::damagedTooShort, "damaged_too_short",
     "Error: Input file is damaged (shorter than 12 bytes)", Layout::spaced, false, true},
    {FaultKind::damagedPoolStart, "damaged_pool_start",
     "Error: Input file is damaged (string pool start out of range)", Layout::spaced, false, true},
    {FaultKind::damagedUnterminated, "damaged_unterminated",
     "Error: Input file is damaged (last string not terminated)", Layout::spaced, false, true},
    {FaultKind::damagedRecordOverrun, "damaged_record_overrun",
     "Error: Input file is damaged (group record runs into the string pool)", Layout::spaced, false,
     true},
    {FaultKind::damagedRootSibling, "damaged_root_sibling",
     "Error: Input file is damaged (root group has a sibling)", Layout::spaced, false, true},
    {FaultKind::damagedTooLarge, "damaged_too_large",
     "Error: Input file is damaged (larger than 4 GiB)", Layout::spaced, false, true},
    {FaultKind::damagedHeader, "damaged_header",
     "Error: Input file is damaged (header is not the binary header)", Layout::spaced, false, true},
    {FaultKind::damagedOffset, "damaged_offset",
     "Error: Input file is damaged (offset names no string)", Layout::spaced, false, true},
    {FaultKind::damagedOffsetPastEnd, "damaged_offset_past_end",
     "Error: Input file is damaged (offset past the end of the file: the file is cut short)",
     Layout::spaced, false, true},
    {FaultKind::damagedLink, "damaged_link",
     "Error: Input file is damaged (link leads to no group record)", Layout::spaced, false, true},
    {FaultKind::damagedStrayRecord, "damaged_stray_record",
     "Error: Input file is damaged (group record that no link leads to)", Layout::spaced, false,
     true},
    {FaultKind::damagedAttributeCount, "damaged_attribute_count",
     "Error: Input file is damaged (negative attribute count)", Layout::spaced, false, true},
    {FaultKind::notTextable, "not_textable",
     "Error: Input file holds a string the text form cannot carry", Layout::spaced, false, true},
    {FaultKind::textSource, "text_source", "Error: Input file is a text source, not a binary file",
     Layout::spaced, false, true},
}};

// Indexed by the kind's number less kFirstProgramFault.
constexpr std::array<FaultText, kProgramFaultKinds> kProgramTable{{
    {ProgramFault::incorrectUsage, "incorrect_usage",
     "Error: Incorrect usage. Specify input and ouput filenames", Layout::spaced, false, false},
    {ProgramFault::outputNotOpened, "output_not_opened", "Error: Output file could not be opened",
     Layout::spaced, false, false},
    {ProgramFault::outputNotWritten, "output_not_written",
     "Error: Output file could not be written", Layout::spaced, false, false},
    {ProgramFault::sameFile, "same_file", "Error: Input and output files are the same",
     Layout::spaced, false, false},
}};

// A row left out (a table is value-initialised past its last row) or two
// rows swapped would name another kind than its place.
template <std::size_t N>
constexpr bool eachRowNamesItsKind(const std::array<FaultText, N>& table, std::size_t first) {
  for (std::size_t row = 0; row < N; ++row) {
    if (std::size_t(table[row].kind) != first + row) return false;
  }
  return true;
}
static_assert(eachRowNamesItsKind(kLibraryTable, 0), "a library kind's row is out of place");
static_assert(eachRowNamesItsKind(kProgramTable, kFirstProgramFault),
              "a program kind's row is out of place");

// What a number that names no kind reads.
constexpr FaultText kUnknown{FaultKind(0xFF), "other", "Error: Unknown fault",
                             Layout::spaced,  false,   false};

}  // namespace

const FaultText& faultText(FaultKind kind) noexcept {
  const auto number = std::size_t(kind);
  if (number < kLibraryTable.size()) return kLibraryTable[number];
  if (number - kFirstProgramFault < kProgramTable.size()) {
    return kProgramTable[number - kFirstProgramFault];
  }
  return kUnknown;
}

}  // namespace vell::detail

namespace vell {

std::string Fault::message() const {
  const detail::FaultText& entry = detail::faultText(kind_);
  if (!entry.numbered) return std::string(entry.text);
  std::string message = "Error: Check line ";
  message += std::to_string(line_);
  message += entry.text;
  return message;
}

bool Fault::isDataFault() const noexcept { return detail::faultText(kind_).inData; }

std::string_view Fault::kindName() const noexcept { return detail::faultText(kind_).name; }

}  // namespace vell
