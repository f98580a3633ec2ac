#pragma once
// Turns a command line into one job per FILE: where its bytes come from and
// where its output goes. Conflicts between the jobs (several outputs for one
// name that is not a directory, two FILEs with one output) are found here,
// before anything is converted.

#include <string>
#include <variant>
#include <vector>

#include "command_line.hpp"

namespace vell::tool {

enum class Destination {
  none,            // check: the output is thrown away
  standardOutput,  // dump, "-o -", or standard input without -o
  file,            // `outputName`
};

struct Job {
  std::string input;       // as given; kStandardStream for standard input
  std::string reportName;  // how faults name this FILE
  Destination destination = Destination::none;
  std::string outputName;  // only for Destination::file; may be empty (no usable name)
};

using JobPlan = std::variant<std::vector<Job>, UsageError>;

JobPlan planJobs(const Request& request);

// The output name a FILE gets without -o: FILE + "b" compiling, FILE less
// its last character decompiling.
std::string defaultOutputName(Command command, const std::string& input);

// How standard input is named in fault lines.
inline constexpr const char* kStandardInputReportName = "<stdin>";

}  // namespace vell::tool
