/*
 * Holds the name, text and flags of each fault kind in one constant table and builds the messages
 * of Fault from it. The table is indexed by the kind's number, so its order must match the enum;
 * checks at compile time stop the build when a row is missing or misplaced. Every Fault method
 * here goes through faultText(), which gives a number outside the table a row of its own, so none
 * of them needs to handle an unknown kind.
 */
#include "fault_table.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace vell::detail {

namespace {

// Each public kind is named here: one added to FaultKind without a row draws
// -Wswitch (an error in the debug build), and kLibraryFaultKinds must grow.
constexpr bool isLibraryKind(FaultKind kind) {
  // There is no default branch on purpose: with one, the compiler would no longer warn about a
  // kind that is not listed.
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
    case FaultKind::textSource:
    case FaultKind::outputNotOpened:
    case FaultKind::outputNotWritten:
    case FaultKind::sameFile: return true;
  }
  // Reached by numbers that name no kind, which is what lets the assertion below find the end of
  // the enum.
  return false;
}
// Tests both sides of the boundary. The last kind here is number 26, so the count must be 27: a
// count of 26 fails because 26 is still a kind, and 28 fails because 27 is none.
static_assert(isLibraryKind(FaultKind(kLibraryFaultKinds - 1)) &&
                  !isLibraryKind(FaultKind(kLibraryFaultKinds)),
              "kLibraryFaultKinds counts the public kinds");

// Indexed by FaultKind, each row naming its kind. The spelling of every text
// is what users know and script against, and is kept exactly.
constexpr std::array<FaultText, kLibraryFaultKinds> kLibraryTable{{
    {FaultKind::inputNotOpened, "input_not_opened", "Error: Input file could not be opened", false,
     false, true},
    {FaultKind::textBlank, "text_blank", "Error: Input file is blank", false, true, false},
    {FaultKind::firstLine, "first_line", "Error: Check first line for opening bracket placement",
     false, true, false},
    {FaultKind::indentation, "indentation", " for indentation", true, true, false},
    {FaultKind::valueAfterEquals, "value_after_equals", " for a value after the equals sign", true,
     true, false},
    {FaultKind::bracketCount, "bracket_count",
     "Error: Number of opening barckets does not match number of closing brackets", false, true,
     false},
    {FaultKind::tooLarge, "too_large", "Error: Output file would exceed 4 GiB", false, true, false},
    {FaultKind::outOfMemory, "out_of_memory", "Error: Not enough memory to convert the input file",
     false, false, false},
    {FaultKind::binaryBlank, "binary_blank", "Error: Input file blank", false, true, false},
    {FaultKind::noEntries, "no_entries", "Error: No entries in output file", false, true, false},
    {FaultKind::damagedTooShort, "damaged_too_short",
     "Error: Input file is damaged (shorter than 12 bytes)", false, true, false},
    {FaultKind::damagedPoolStart, "damaged_pool_start",
     "Error: Input file is damaged (string pool start out of range)", false, true, false},
    {FaultKind::damagedUnterminated, "damaged_unterminated",
     "Error: Input file is damaged (last string not terminated)", false, true, false},
    {FaultKind::damagedRecordOverrun, "damaged_record_overrun",
     "Error: Input file is damaged (group record runs into the string pool)", false, true, false},
    {FaultKind::damagedRootSibling, "damaged_root_sibling",
     "Error: Input file is damaged (root group has a sibling)", false, true, false},
    {FaultKind::damagedTooLarge, "damaged_too_large",
     "Error: Input file is damaged (larger than 4 GiB)", false, true, false},
    {FaultKind::damagedHeader, "damaged_header",
     "Error: Input file is damaged (header is not the binary header)", false, true, false},
    {FaultKind::damagedOffset, "damaged_offset",
     "Error: Input file is damaged (offset names no string)", false, true, false},
    {FaultKind::damagedOffsetPastEnd, "damaged_offset_past_end",
     "Error: Input file is damaged (offset past the end of the file: the file is cut short)", false,
     true, false},
    {FaultKind::damagedLink, "damaged_link",
     "Error: Input file is damaged (link leads to no group record)", false, true, false},
    {FaultKind::damagedStrayRecord, "damaged_stray_record",
     "Error: Input file is damaged (group record that no link leads to)", false, true, false},
    {FaultKind::damagedAttributeCount, "damaged_attribute_count",
     "Error: Input file is damaged (negative attribute count)", false, true, false},
    {FaultKind::notTextable, "not_textable",
     "Error: Input file holds a string the text form cannot carry", false, true, false},
    {FaultKind::textSource, "text_source", "Error: Input file is a text source, not a binary file",
     false, true, false},
    {FaultKind::outputNotOpened, "output_not_opened", "Error: Output file could not be opened",
     false, false, true},
    {FaultKind::outputNotWritten, "output_not_written", "Error: Output file could not be written",
     false, false, true},
    {FaultKind::sameFile, "same_file", "Error: Input and output files are the same", false, false,
     true},
}};

// A row left out (a table is value-initialised past its last row) or two
// rows swapped would name another kind than its place.
template <std::size_t N>
constexpr bool eachRowNamesItsKind(const std::array<FaultText, N>& table, std::size_t first) {
  // With `first` 0, row 2 must name kind 2. If one row is left out, the rows after it move up by
  // one and the last is zeroed, so it names kind 0 and fails. `first` allows for a table whose
  // kinds start at another number.
  for (std::size_t row = 0; row < N; ++row) {
    if (std::size_t(table[row].kind) != first + row) return false;
  }
  return true;
}
// This is what entitles faultText() to index by number without comparing the row's kind.
static_assert(eachRowNamesItsKind(kLibraryTable, 0), "a library kind's row is out of place");

// What a number that names no kind reads.
constexpr FaultText kUnknown{FaultKind(0xFF), "other", "Error: Unknown fault", false, false, false};

}  // namespace

// Never fails: a number past the last row, such as 0xFF, gets kUnknown. The reference is to a
// constant that lives as long as the program, so callers may keep it.
const FaultText& faultText(FaultKind kind) noexcept {
  const auto number = std::size_t(kind);
  return number < kLibraryTable.size() ? kLibraryTable[number] : kUnknown;
}

}  // namespace vell::detail

namespace vell {

std::size_t Fault::writeMessage(char* into, std::size_t room) const noexcept {
  const detail::FaultText& entry = detail::faultText(kind_);
  std::size_t written = 0;
  const auto put = [&](std::string_view text) {
    // `written` never passes `room`, so the subtraction cannot wrap; once the buffer is full,
    // further pieces add nothing.
    const std::size_t n = text.size() < room - written ? text.size() : room - written;
    // memcpy must not be given a null pointer even for 0 bytes, so the test allows a null `into`
    // with no room.
    if (n != 0) std::memcpy(into + written, text.data(), n);
    written += n;
  };
  if (entry.numbered) {
    // The largest 64-bit number has 20 digits, so it fits with its terminating zero.
    char number[24];
    const int length =
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(line_));
    put("Error: Check line ");
    // snprintf returns a negative length on failure; the number is then left out rather than
    // turned into a huge size.
    put(std::string_view(number, length > 0 ? std::size_t(length) : 0));
  }
  // A numbered row's text begins with a space because it continues the sentence after the number.
  // Other rows hold the whole message, "Error: " included.
  put(entry.text);
  return written;
}

std::string Fault::message() const {
  char text[256];  // longer than every message
  // Built from a pointer and a length, as the buffer holds no terminating zero. A message that
  // outgrew the buffer would be cut short without notice.
  return std::string(text, writeMessage(text, sizeof text));
}

// Differs from message() for bracketCount alone, where the word is spelled correctly. The table
// must keep its spelling, because message() promises that text unchanged.
std::string Fault::ownMessage() const {
  std::string text = message();
  if (kind_ == FaultKind::bracketCount) {
    constexpr std::string_view kSlip = "barckets";
    const std::size_t at = text.find(kSlip);
    // If the table's text no longer held the word, the message would pass through as it is.
    if (at != std::string::npos) text.replace(at, kSlip.size(), "brackets");
  }
  return text;
}

// Decided by the kind alone: true for bracketCount, false for outOfMemory and for a file that
// could not be opened. A number that names no kind gives false.
bool Fault::isDataFault() const noexcept { return detail::faultText(kind_).inData; }

// The view points into constant data, so it stays valid after the Fault is gone. A number that
// names no kind reads "other".
std::string_view Fault::kindName() const noexcept { return detail::faultText(kind_).name; }

}  // namespace vell
