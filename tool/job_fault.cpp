#include "job_fault.hpp"

#include "output_platform.hpp"

namespace vell::tool {

JobFault JobFault::from(const Fault& fault, int osError) {
  JobFault job;
  job.message = fault.message();
  job.line = fault.line();
  job.dataFault = fault.isDataFault();
  const FaultKind kind = fault.kind();
  job.atOutput = kind == FaultKind::outputNotOpened || kind == FaultKind::outputNotWritten;
  const bool fromSystem = job.atOutput || kind == FaultKind::inputNotOpened;
  job.osError = fromSystem ? osError : 0;
  return job;
}

std::string faultLine(const std::string& inputName, const std::string& outputName,
                      const JobFault& fault) {
  std::string line = fault.atOutput ? outputName : inputName;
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
  if (fault.osError != 0) {
    line += " (";
    line += platform::reasonText(fault.osError);
    line += ')';
  }
  return line;
}

}  // namespace vell::tool
