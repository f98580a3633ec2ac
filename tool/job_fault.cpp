/*
 * Turns a fault into the parts of its report, then joins them into one line of text. from() leaves
 * column at 0, so a caller that knows it must set it before faultLine, which omits a zero place
 * and an empty reason.
 */
#include "job_fault.hpp"

#include <string_view>
#include <utility>

#include "error_output.hpp"

namespace vell::tool {

JobFault JobFault::from(const Fault& fault, std::string reason) {
  JobFault job;
  job.message = fault.ownMessage();
  job.line = fault.line();
  job.position = fault.position();
  job.dataFault = fault.isDataFault();
  const FaultKind kind = fault.kind();
  job.atOutput = kind == FaultKind::outputNotOpened || kind == FaultKind::outputNotWritten;
  // A passed reason counts only when a file could not be opened or written; for other kinds the
  // fault's own is used.
  const bool fromSystem = job.atOutput || kind == FaultKind::inputNotOpened;
  // The reason the job found, or the one the conversion carried with it.
  if (fromSystem && !reason.empty()) {
    job.reason = std::move(reason);
  } else {
    job.reason = fault.reason();
  }
  // Where strict decompiling refuses a string, the ways that keep it.
  if (kind == FaultKind::notTextable) {
    job.reason += "; vell dump --json keeps every string, --lenient writes the text anyway";
  }
  return job;
}

std::string faultLine(const std::string& inputName, const std::string& outputName,
                      const JobFault& fault) {
  std::string line = shown(fault.atOutput ? outputName : inputName);
  if (fault.line != 0) {
    line += ':';
    line += std::to_string(fault.line);
    if (fault.column != 0) {
      line += ':';
      line += std::to_string(fault.column);
    }
  }
  line += ": ";
  line += fault.message;
  if (fault.position != 0) {
    line += " at byte ";
    line += std::to_string(fault.position);
  }
  if (!fault.reason.empty()) {
    line += " (";
    line += fault.reason;
    line += ')';
  }
  return line;
}

}  // namespace vell::tool
