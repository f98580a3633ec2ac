#pragma once
// Turns a command line into one job per FILE: where its bytes come from and
// where its output goes. Conflicts between the jobs (several outputs for one
// name that is not a directory, two FILEs with one output) are found here,
// before anything is converted.

#include <optional>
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
  std::string outputName;        // only for Destination::file; may be empty (no usable name)
  std::string outputReportName;  // how faults name the output
  bool nameLineFirst = false;    // dump of several FILEs: the FILE's name on a line before its text
  bool replacesInput = false;    // fmt without -o: the FILE itself, written only when it changes
};

using JobPlan = std::variant<std::vector<Job>, UsageError>;

JobPlan planJobs(const Request& request);

// The output name a FILE gets without -o, where the rule undoes itself:
// FILE + "b" compiling a text source, FILE less its final "b" decompiling.
// Compiling JSON, FILE less its final ".json" when that ends in "b"
// (x.txtb.json), else that name's binary name: x.txt.json gives x.txtb and
// c.json c.txtb. Nothing otherwise.
std::optional<std::string> defaultOutputName(const Request& request, const std::string& input);

// The ending of a binary file compiled from a name that has none.
inline constexpr const char* kBinaryEnding = ".txtb";

// How standard input and output are named in fault lines.
inline constexpr const char* kStandardInputReportName = "<stdin>";
inline constexpr const char* kStandardOutputReportName = "<stdout>";

}  // namespace vell::tool
