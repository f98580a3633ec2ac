#include "job_plan.hpp"

#include <map>
#include <string_view>
#include <utility>

#include "output_platform.hpp"

namespace vell::tool {

namespace {

std::string lastComponent(const std::string& name) {
  std::size_t start = name.size();
  while (start > 0 && !platform::isPathSeparator(name[start - 1])) --start;
  return name.substr(start);
}

std::string inDirectory(const std::string& directory, const std::string& name) {
  if (name.empty()) return {};  // no file name to give the output there
  if (!directory.empty() && platform::isPathSeparator(directory.back())) return directory + name;
  return directory + "/" + name;
}

// A spelling of a name that is the same for "a/x", "./a/x" and "a//x", so
// that two FILEs that would write one output are seen. ".." is kept as it
// is: what it leads to depends on links.
std::string comparable(const std::string& name) {
  std::string result;
  if (!name.empty() && platform::isPathSeparator(name[0])) result = "/";
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t end = at;
    while (end < name.size() && !platform::isPathSeparator(name[end])) ++end;
    const std::string_view part(name.data() + at, end - at);
    if (!part.empty() && part != ".") {
      if (!result.empty() && result.back() != '/') result += '/';
      result += part;
    }
    at = end + 1;
  }
  return result;
}

}  // namespace

std::string defaultOutputName(Command command, const std::string& input) {
  if (command == Command::compile) return input + "b";
  return input.empty() ? std::string() : input.substr(0, input.size() - 1);
}

JobPlan planJobs(const Request& request) {
  const bool writesFiles =
      request.command == Command::compile || request.command == Command::decompile;
  const bool toStandardOutput = request.output && *request.output == kStandardStream;
  const bool toDirectory =
      writesFiles && request.output && !toStandardOutput && platform::isDirectory(*request.output);

  if (request.output && request.files.size() > 1 && !toDirectory) {
    return UsageError{"with several FILEs, -o must name an existing directory"};
  }

  std::vector<Job> jobs;
  std::map<std::string, std::string> inputOfOutput;  // comparable output name -> FILE
  for (const std::string& file : request.files) {
    Job job;
    job.input = file;
    const bool standardInput = file == kStandardStream;
    job.reportName = standardInput ? kStandardInputReportName : file;
    if (!writesFiles) {
      job.destination =
          request.command == Command::dump ? Destination::standardOutput : Destination::none;
    } else if (toStandardOutput || (standardInput && !request.output)) {
      job.destination = Destination::standardOutput;
    } else if (toDirectory) {
      if (standardInput) {
        return UsageError{"standard input has no name to give its output in " + *request.output};
      }
      job.destination = Destination::file;
      job.outputName =
          inDirectory(*request.output, lastComponent(defaultOutputName(request.command, file)));
    } else {
      job.destination = Destination::file;
      job.outputName = request.output ? *request.output : defaultOutputName(request.command, file);
    }

    if (job.destination == Destination::file && !job.outputName.empty()) {
      // The second output would silently replace the first one.
      auto [entry, added] = inputOfOutput.emplace(comparable(job.outputName), file);
      if (!added && comparable(entry->second) != comparable(file)) {
        return UsageError{entry->second + " and " + file + " would both write " + job.outputName};
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace vell::tool
