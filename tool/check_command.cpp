#include "check_command.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "error_output.hpp"

namespace vell::tool {

namespace {

void report(const std::string& reportName, const std::vector<Warning>& found) {
  std::string lines;
  for (const Warning& warning : found) lines += warningLine(reportName, warning) + "\n";
  writeError(lines);
}

}  // namespace

std::string warningLine(const std::string& fileName, const Warning& warning) {
  std::string line = fileName;
  if (warning.line != 0) {
    line += ':' + std::to_string(warning.line) + ':' + std::to_string(warning.column);
  }
  line += ": warning: ";
  if (warning.line == 0) line += "byte " + std::to_string(warning.position) + ": ";
  line += warning.message;
  return line;
}

std::optional<JobFault> checkFile(const std::string& reportName, InputFile& input,
                                  std::size_t& warnings) {
  // The whole file: mapped, not copied.
  const std::optional<std::string_view> bytes = input.readWhole();
  if (!bytes) return JobFault::from(Fault(FaultKind::inputNotOpened), input.reason());
  Result<Findings> found = check(*bytes);
  if (!found) return JobFault::from(found.fault());
  report(reportName, found->warnings);
  warnings += found->warnings.size();
  if (found->fault) return JobFault::from(*found->fault);
  return std::nullopt;
}

}  // namespace vell::tool
