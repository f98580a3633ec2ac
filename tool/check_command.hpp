#pragma once
// `vell check` on one FILE beyond its faults: every warning, one line each on
// standard error, and how many there were (with --strict, any makes the exit
// status 1). With --format=json each warning and the fault go to standard
// output as one JSON object a line instead:
//
//   {"file":"game.txt","line":4,"column":1,"position":null,"severity":"warning",
//    "kind":"indentation","message":"...","replacement":"   volume = 80 ;"}
//
//   game.txt:4:1: warning: indented 2 spaces where this level takes 3: ...
//   game.txtb: warning: byte 212: the name offset 4096 lies past the end ...

#include <cstddef>
#include <optional>
#include <string>

#include "command_line.hpp"
#include "job_fault.hpp"
#include "vell/files.hpp"
#include "vell/lint.hpp"

namespace vell::tool {

// The library's check of the FILE, whatever its form: its warnings, then its
// fault, if any (compiling's for a text, strict reading's for a binary file).
std::optional<JobFault> checkFile(const Request& request, const std::string& reportName,
                                  InputFile& input, std::size_t& warnings);

// "FILE:LINE:COL: warning: MESSAGE" for a text source, "FILE: warning: byte
// N: MESSAGE" for a binary file.
std::string warningLine(const std::string& fileName, const Warning& warning);

}  // namespace vell::tool
