/*
 * Turns one command line into an exit status. runTool answers help, version and usage errors
 * itself, hands get to runGet, and for other commands has planJobs build the whole job list before
 * runJobs works through it. A planning error therefore returns before runJobs has started any job.
 */
#include "run_tool.hpp"

#include <cstdio>
#include <string_view>
#include <type_traits>
#include <variant>

#include "command_line.hpp"
#include "command_table.hpp"
#include "error_output.hpp"
#include "file_job.hpp"
#include "fmt_command.hpp"
#include "get_command.hpp"
#include "job_plan.hpp"
#include "vell/version.hpp"

namespace vell::tool {

namespace {

// The length is passed explicitly, so `text` need not end in a null byte.
void writeTo(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// One line, and where the whole usage of the command given is found.
int reportUsageError(const UsageError& error, const std::vector<std::string>& args) {
  // `vell help` itself lists the commands a wrong COMMAND was meant as.
  const bool known = !args.empty() && args[0] != "help" && findCommand(args[0]) != nullptr;
  // When findCommand knows the first argument, the hint ends in that name; otherwise it is plain
  // 'vell help'.
  writeError("vell: " + error.problem + "; see 'vell help" + (known ? " " + shown(args[0]) : "") +
             "'\n");
  return kUsageError;
}

int runJobs(const Request& request, const std::vector<Job>& jobs) {
  bool dataFault = false;
  bool fileFault = false;
  for (const Job& job : jobs) {
    // Starts at zero for each job, so one file's warnings never count against the next.
    std::size_t warnings = 0;
    const std::optional<JobFault> fault = runJob(request, job, warnings);
    // check --strict: a FILE with warnings is at fault in its data; so is,
    // for fmt --check, one that would be reformatted.
    if ((request.strict || request.checkOnly) && warnings != 0) dataFault = true;
    // A fault does not end the loop: the remaining jobs still run.
    if (!fault) continue;
    writeError(faultLine(job.reportName, job.outputReportName, *fault) + "\n");
    (fault->dataFault ? dataFault : fileFault) = true;
  }
  // A data fault outranks a file fault: one of each returns 1, not 3.
  if (dataFault) return kDataFault;
  return fileFault ? kFileFault : kSuccess;
}

}  // namespace

int runTool(const std::vector<std::string>& args) {
  const CommandLine commandLine = parseCommandLine(args);
  if (const auto* help = std::get_if<ShowHelp>(&commandLine)) {
    if (help->command.empty()) {
      writeTo(stdout, usageText());
      return kSuccess;
    }
    const CommandEntry* command = findCommand(help->command);
    if (!command) {
      return reportUsageError(
          UsageError{"no help for '" + shown(help->command) + "': no such command"}, args);
    }
    writeTo(stdout, commandHelp(*command));
    return kSuccess;
  }
  if (std::holds_alternative<ShowVersion>(commandLine)) {
    writeTo(stdout, std::string("vell ") + kVersionText + "\n");
    return kSuccess;
  }
  if (const auto* error = std::get_if<UsageError>(&commandLine)) {
    return reportUsageError(*error, args);
  }

  // The alternatives tested above have returned; std::get throws std::bad_variant_access for
  // anything but a Request.
  const Request& request = std::get<Request>(commandLine);
  if (request.command == Command::fmt) {
    if (auto error = fmtUsageError(request)) return reportUsageError(*error, args);
  }
  if (request.command == Command::get) return runGet(request);
  const JobPlan plan = planJobs(request);
  if (const auto* error = std::get_if<UsageError>(&plan)) return reportUsageError(*error, args);
  return runJobs(request, std::get<std::vector<Job>>(plan));
}

}  // namespace vell::tool
