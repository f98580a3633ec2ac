#pragma once
// What went wrong in one FILE's job, with all that its line on standard
// error names: the file at fault (the input or the output, as the user wrote
// it), the place in the input where the fault shows, the programs' message
// and the operating system's reason.
//
//   nodir/w.txtb: Error: Output file could not be opened (No such file or directory)
//   broken.txt:7: Error: Check line 7 for indentation
//   cut.txtb: Error: Input file is damaged (offset names no string) at byte 96
//   bad.json:3:12: Error: expected a string or {"base64": ...}

#include <cstdint>
#include <string>

#include "vell/fault.hpp"

namespace vell::tool {

struct JobFault {
  std::string message;         // "Error: ..."
  std::uint64_t line = 0;      // 0: no place in the input
  std::uint64_t column = 0;    // 0: the line alone
  std::uint64_t position = 0;  // the byte of a binary file at fault; 0: none
  bool atOutput = false;       // the output, not the input, is the file at fault
  bool dataFault = false;      // exit status 1 rather than 3
  std::string reason;          // the system's words, or what is at fault; empty: none

  // The fault as the programs report it; input and output faults take the
  // reason given.
  static JobFault from(const Fault& fault, std::string reason = {});
};

// The whole line, without its line end.
std::string faultLine(const std::string& inputName, const std::string& outputName,
                      const JobFault& fault);

}  // namespace vell::tool
