#include "fault_table.hpp"

#include <array>
#include <string>

namespace vell::detail {

namespace {

constexpr std::size_t kKinds = std::size_t(FaultKind::damagedTooLarge) + 1;

// Indexed by FaultKind. The spelling of every text is what users know and
// script against, and is kept exactly.
constexpr std::array<FaultText, kKinds> kTable{{
    {"Error: Incorrect usage. Specify input and ouput filenames", Layout::spaced, false, false},
    {"Error: Input file could not be opened", Layout::spaced, false, false},
    {"Error: Output file could not be opened", Layout::spaced, false, false},
    {"Error: Output file could not be written", Layout::spaced, false, false},
    {"Error: Input and output files are the same", Layout::spaced, false, false},
    {"Error: Input file is blank", Layout::tight, false, true},
    {"Error: Check first line for opening bracket placement", Layout::tight, false, true},
    {" for indentation", Layout::tight, true, true},
    {" for a value after the equals sign", Layout::tight, true, true},
    {"Error: Number of opening barckets does not match number of closing brackets", Layout::spaced,
     false, true},
    {"Error: Output file would exceed 4 GiB", Layout::spaced, false, true},
    {"Error: Not enough memory to convert the input file", Layout::spaced, false, false},
    {"Error: Input file blank", Layout::spaced, false, true},
    {"Error: No entries in output file", Layout::spaced, false, true},
    {"Error: Input file is damaged (shorter than 12 bytes)", Layout::spaced, false, true},
    {"Error: Input file is damaged (string pool start out of range)", Layout::spaced, false, true},
    {"Error: Input file is damaged (last string not terminated)", Layout::spaced, false, true},
    {"Error: Input file is damaged (group record runs into the string pool)", Layout::spaced, false,
     true},
    {"Error: Input file is damaged (root group has a sibling)", Layout::spaced, false, true},
    {"Error: Input file is damaged (larger than 4 GiB)", Layout::spaced, false, true},
}};

}  // namespace

const FaultText& faultText(FaultKind kind) { return kTable[std::size_t(kind)]; }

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

bool Fault::isDataFault() const { return detail::faultText(kind_).inData; }

}  // namespace vell
