#include "job_plan.hpp"

#include <map>
#include <string_view>
#include <utility>
#include <variant>

#include "error_output.hpp"
#include "output_platform.hpp"
#include "vell/files.hpp"
#include "vell/naming.hpp"
#include "vell/reading.hpp"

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

// A FILE to decompile that reads as a text source: its job reports it as one,
// rather than the plan refusing the name it gives no output name for.
bool isTextSourceToDecompile(const Request& request, const std::string& file) {
  if (request.command != Command::decompile || file == kStandardStream) return false;
  InputFile input;
  return input.open(file) && input.readAhead() && detect(input.head()) == Form::text;
}

}  // namespace

std::optional<std::string> defaultOutputName(const Request& request, const std::string& input) {
  constexpr std::string_view kJsonEnd = ".json";
  const std::string name = lastComponent(input);
  if (request.command == Command::compile && !request.json) return compiledName(input);
  if (request.command == Command::compile) {
    if (name.size() <= kJsonEnd.size() || !name.ends_with(kJsonEnd)) return std::nullopt;
    // The JSON of x.txtb, named x.txtb.json, gives x.txtb back; any other
    // name gets a binary file's ending, never a text source's or none.
    const std::string stem = input.substr(0, input.size() - kJsonEnd.size());
    const std::string stemName = name.substr(0, name.size() - kJsonEnd.size());
    const std::size_t dot = stemName.rfind('.');
    const bool hasEnding = dot != std::string::npos && dot != 0 && dot + 1 < stemName.size();
    if (!hasEnding) return stem + kBinaryEnding;
    return hasCompiledMark(stemName) ? stem : compiledName(stem);
  }
  if (hasCompiledMark(name)) return decompiledName(input);
  return std::nullopt;
}

JobPlan planJobs(const Request& request) {
  const bool writesFiles =
      request.command == Command::compile || request.command == Command::decompile;
  const bool toStandardOutput = request.output && *request.output == kStandardStream;
  // An OUT that ends in a separator names a folder even when there is none:
  // the outputs are then named in it, and opening them reports the reason.
  const bool toDirectory =
      writesFiles && request.output && !toStandardOutput &&
      (platform::isDirectory(*request.output) || platform::isPathSeparator(request.output->back()));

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
    job.outputReportName = kStandardOutputReportName;
    const auto derivedName = [&]() -> std::variant<std::string, UsageError> {
      std::optional<std::string> name = defaultOutputName(request, file);
      if (name) return *name;
      const char* ending = request.command == Command::compile ? "\".json\"" : "\"b\"";
      return UsageError{"no output name can be derived from " + shown(file) +
                        " (it does not end in " + ending + "): give one with -o"};
    };
    if (request.command == Command::fmt) {
      // Formatting writes the FILE itself unless told otherwise.
      if (request.checkOnly) {
        job.destination = Destination::none;
      } else if (toStandardOutput || (standardInput && !request.output)) {
        job.destination = Destination::standardOutput;
      } else {
        job.destination = Destination::file;
        job.outputName = request.output ? *request.output : file;
        job.replacesInput = !request.output;
      }
    } else if (!writesFiles) {
      job.destination =
          request.command == Command::dump ? Destination::standardOutput : Destination::none;
      job.nameLineFirst =
          request.command == Command::dump && !request.json && request.files.size() > 1;
    } else if (toStandardOutput || (standardInput && !request.output)) {
      job.destination = Destination::standardOutput;
      // A binary file on a terminal is only noise and can upset the terminal:
      // written there only when -o - asks for it.
      if (request.command == Command::compile && !toStandardOutput &&
          platform::standardOutputIsTerminal()) {
        return UsageError{
            "standard output is a terminal: give -o OUT for the binary file (-o - writes it "
            "there all the same)"};
      }
    } else if (toDirectory) {
      if (standardInput) {
        return UsageError{"standard input has no name to give its output in " +
                          shown(*request.output)};
      }
      auto name = derivedName();
      if (auto* error = std::get_if<UsageError>(&name)) {
        if (!isTextSourceToDecompile(request, file)) return *error;
        jobs.push_back(std::move(job));  // with no destination: runJob reports it
        continue;
      }
      job.destination = Destination::file;
      job.outputName = inDirectory(*request.output, lastComponent(std::get<std::string>(name)));
    } else {
      job.destination = Destination::file;
      if (request.output) {
        job.outputName = *request.output;
      } else {
        auto name = derivedName();
        if (auto* error = std::get_if<UsageError>(&name)) {
          if (!isTextSourceToDecompile(request, file)) return *error;
          job.destination = Destination::none;  // runJob reports it as a text source
          jobs.push_back(std::move(job));
          continue;
        }
        job.outputName = std::get<std::string>(name);
      }
    }
    if (job.destination == Destination::file) job.outputReportName = job.outputName;

    if (job.destination == Destination::file && !job.outputName.empty()) {
      // The second output would silently replace the first one.
      auto [entry, added] = inputOfOutput.emplace(comparable(job.outputName), file);
      if (!added && comparable(entry->second) != comparable(file)) {
        return UsageError{shown(entry->second) + " and " + shown(file) + " would both write " +
                          shown(job.outputName)};
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace vell::tool
