#include "fmt_command.hpp"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "file_job.hpp"
#include "job_fault.hpp"
#include "job_plan.hpp"
#include "replacing_output.hpp"
#include "run_tool.hpp"
#include "vell/files.hpp"
#include "vell/lint.hpp"

namespace vell::tool {

namespace {

struct FmtOutcome {
  std::optional<JobFault> fault;
  bool changed = false;
};

// Where a FILE's formatted text goes: standard output, or a file name
// (empty: the FILE itself, and only when the text changes).
struct FmtTarget {
  bool standardOutput = false;
  std::string name;
};

FmtTarget targetOf(const Request& request, const std::string& file) {
  if (request.output) {
    if (*request.output == kStandardStream) return {true, {}};
    return {false, *request.output};
  }
  if (file == kStandardStream) return {true, {}};
  return {false, {}};
}

std::optional<JobFault> writeStandardOutput(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return JobFault::fromErrno(Fault(FaultKind::outputNotWritten), errno);
  }
  return std::nullopt;
}

std::optional<JobFault> writeFile(const std::string& name, const std::string& text) {
  ReplacingOutput output;
  if (auto fault = output.open(name)) return JobFault::fromErrno(*fault, output.osError());
  if (!output.write(text)) {
    output.abandon();
    return JobFault::from(output.writeFault());
  }
  if (auto fault = output.commit()) return JobFault::fromErrno(*fault, output.osError());
  return std::nullopt;
}

FmtOutcome formatOne(const Request& request, const std::string& file) {
  std::string formatted;
  FmtOutcome outcome;
  {
    // The input is closed before its file is replaced.
    InputFile input;
    if (file == kStandardStream) {
      input.adopt(stdin);
    } else if (!input.open(file)) {
      return {JobFault::from(Fault(FaultKind::inputNotOpened), input.reason())};
    }
    if (!input.readAhead())
      return {JobFault::from(Fault(FaultKind::inputNotOpened), input.reason())};
    if (detect(input.head()) == Form::binary) {
      JobFault fault;
      fault.message = "Error: Input file is a binary file, not a text source";
      fault.dataFault = true;
      return {fault};
    }
    const std::optional<std::string_view> text = input.readWhole();
    if (!text) return {JobFault::from(Fault(FaultKind::inputNotOpened), input.reason())};
    Result<std::string> result = format(*text);
    if (!result) return {JobFault::from(result.fault())};
    outcome.changed = *result != *text;
    formatted = std::move(*result);
  }
  if (request.checkOnly) return outcome;
  const FmtTarget target = targetOf(request, file);
  if (target.standardOutput) {
    outcome.fault = writeStandardOutput(formatted);
  } else if (!target.name.empty()) {
    outcome.fault = writeFile(target.name, formatted);
  } else if (outcome.changed) {
    outcome.fault = writeFile(file, formatted);
  }
  return outcome;
}

void writeError(const std::string& line) {
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::optional<UsageError> fmtUsageError(const Request& request) {
  if (request.checkOnly && request.output) return UsageError{"--check writes nothing: no -o"};
  if (request.output && *request.output != kStandardStream && request.files.size() > 1) {
    return UsageError{"with several FILEs, fmt -o takes only \"-\""};
  }
  return std::nullopt;
}

int runFmt(const Request& request) {
  bool dataFault = false;
  bool fileFault = false;
  for (const std::string& file : request.files) {
    const std::string reportName = file == kStandardStream ? kStandardInputReportName : file;
    FmtOutcome outcome;
    try {
      outcome = formatOne(request, file);
    } catch (const std::bad_alloc&) {
      outcome.fault = JobFault::from(Fault(FaultKind::outOfMemory));
    }
    if (outcome.fault) {
      const FmtTarget target = targetOf(request, file);
      const std::string outputName = target.standardOutput ? kStandardOutputReportName
                                     : target.name.empty() ? file
                                                           : target.name;
      writeError(faultLine(reportName, outputName, *outcome.fault) + "\n");
      (outcome.fault->dataFault ? dataFault : fileFault) = true;
    } else if (request.checkOnly && outcome.changed) {
      writeError(reportName + ": would be reformatted\n");
      dataFault = true;
    }
  }
  if (dataFault) return kDataFault;
  return fileFault ? kFileFault : kSuccess;
}

}  // namespace vell::tool
