#include "file_job.hpp"

#include <cerrno>
#include <cstdio>
#include <new>
#include <variant>

#include "check_command.hpp"
#include "error_output.hpp"
#include "json_stream.hpp"
#include "replacing_output.hpp"
#include "vell/files.hpp"
#include "vell/lint.hpp"
#include "vell/reading.hpp"
#include "vell/stream.hpp"

namespace vell::tool {

namespace {

// Standard output, with the line that names the FILE written before the
// first byte (nothing is written for a FILE at fault).
class StandardOutputSink final : public ByteSink {
 public:
  explicit StandardOutputSink(std::string firstLine) : firstLine_(std::move(firstLine)) {}
  bool write(std::string_view bytes) override {
    if (!firstLine_.empty()) {
      const std::string line = std::move(firstLine_);
      firstLine_.clear();
      if (!put(line)) return false;
    }
    return put(bytes);
  }
  bool writesFromAnotherThread() const override { return true; }
  Fault writeFault() const override { return writeFaultOf(osError_); }
  bool finish() {
    errno = 0;
    if (std::fflush(stdout) == 0) return true;
    osError_ = errno;
    return false;
  }

 private:
  bool put(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
    osError_ = errno;
    return false;
  }
  std::string firstLine_;
  int osError_ = 0;
};

// Where a job's output goes, opened when the conversion is about to write.
class JobOutput {
 public:
  explicit JobOutput(const Job& job) : job_(job), standard_(nameLine(job)) {}

  std::optional<JobFault> open() {
    if (job_.destination != Destination::file) return std::nullopt;
    if (auto fault = file_.open(job_.outputName)) return JobFault::from(*fault, file_.reason());
    return std::nullopt;
  }

  ByteSink& sink() {
    switch (job_.destination) {
      case Destination::file: return file_;
      case Destination::standardOutput: return standard_;
      case Destination::none: break;
    }
    return none_;
  }

  // Puts the output in place after a conversion that succeeded, and drops it
  // after one that failed.
  // A failed write's fault carries the system's reason from the sink.
  std::optional<JobFault> finish(std::optional<Fault> fault) {
    if (fault) {
      file_.abandon();
      return JobFault::from(*fault);
    }
    if (job_.destination == Destination::file) {
      if (auto failed = file_.commit()) return JobFault::from(*failed, file_.reason());
    } else if (job_.destination == Destination::standardOutput && !standard_.finish()) {
      return JobFault::from(standard_.writeFault());
    }
    return std::nullopt;
  }

  void abandon() { file_.abandon(); }

 private:
  static std::string nameLine(const Job& job) {
    return job.nameLineFirst ? job.input + "\r\n" : std::string();
  }
  const Job& job_;
  ReplacingOutput file_;
  StandardOutputSink standard_;
  DiscardingSink none_;
};

JobFault wrongInput(const char* message) {
  JobFault fault;
  fault.message = message;
  fault.dataFault = true;
  return fault;
}

std::optional<JobFault> fromJsonFault(const json::JsonReadFault& fault, const InputFile& input) {
  if (const auto* inJson = std::get_if<json::JsonFault>(&fault)) {
    JobFault job;
    job.message = "Error: " + inJson->message;
    job.line = inJson->line;
    job.column = inJson->column;
    job.dataFault = true;
    return job;
  }
  return JobFault::from(std::get<Fault>(fault), input.reason());
}

// A text source or JSON, read piece by piece into its tree, then written.
std::optional<JobFault> compileStreaming(const Request& request, InputFile& input,
                                         JobOutput& output) {
  if (auto fault = output.open()) return fault;
  if (request.json) {
    if (auto fault = json::compileJsonFrom(input, output.sink())) {
      if (const auto* plain = std::get_if<Fault>(&*fault);
          plain && plain->kind() == FaultKind::outputNotWritten) {
        return output.finish(*plain);
      }
      output.abandon();
      return fromJsonFault(*fault, input);
    }
    return output.finish(std::nullopt);
  }
  std::optional<Fault> fault = vell::compile(input, output.sink());
  if (fault && fault->kind() == FaultKind::inputNotOpened) {
    output.abandon();
    return JobFault::from(*fault, input.reason());
  }
  return output.finish(fault);
}

// A binary file, read whole, then decompiled or written as JSON.
std::optional<JobFault> convertBinary(const Request& request, InputFile& input, JobOutput& output) {
  // Mapped, not copied: the program owns the run, and a file cut while it is
  // converted reads as zeros past its new end instead of ending the program;
  // what was made from it is then dropped as from a file cut short.
  const std::optional<std::string_view> bytes = input.readWhole(kMostBinaryBytes, FileAccess::map);
  if (!bytes) return JobFault::from(input.readFault());
  const Reading reading = request.lenient ? Reading::lenient : Reading::strict;
  // Read leniently too, a text source is not taken for a binary file.
  if (detect(*bytes) == Form::text) return JobFault::from(Fault(FaultKind::textSource));
  if (auto fault = output.open()) return fault;
  std::optional<Fault> fault = request.json ? json::writeJson(*bytes, output.sink(), reading)
                                            : vell::decompile(*bytes, output.sink(), reading);
  if (input.wasCut()) fault = Fault(FaultKind::damagedOffsetPastEnd);
  return output.finish(fault);
}

// A text source with its slips mended (vell::format). The FILE itself is
// replaced only when its text changes; --check only names it.
std::optional<JobFault> formatText(const Request& request, const Job& job, InputFile& input,
                                   JobOutput& output, std::size_t& changed) {
  std::string formatted;
  {
    const std::optional<std::string_view> text = input.readWhole(kMostTextBytes);
    if (!text) return JobFault::from(input.readFault());
    Result<std::string> result = format(*text);
    if (!result) return JobFault::from(result.fault());
    if (*result != *text) changed = 1;
    formatted = std::move(*result);
  }
  // The input lets go of its file before that file is replaced.
  input.close();
  if (request.checkOnly) {
    if (changed != 0) writeError(shown(job.reportName) + ": would be reformatted\n");
    return std::nullopt;
  }
  if (job.replacesInput && changed == 0) return std::nullopt;
  if (auto fault = output.open()) return fault;
  if (!output.sink().write(formatted)) return output.finish(output.sink().writeFault());
  return output.finish(std::nullopt);
}

}  // namespace

std::optional<JobFault> runJob(const Request& request, const Job& job, std::size_t& warnings) {
  try {
    InputFile input;
    if (job.input == kStandardStream) {
      input.adopt(stdin);
    } else if (!input.open(job.input)) {
      return JobFault::from(Fault(FaultKind::inputNotOpened), input.reason());
    }
    if (!input.readAhead()) {
      return JobFault::from(Fault(FaultKind::inputNotOpened), input.reason());
    }
    // Input and output as one file is refused, as the programs refuse it.
    if (job.destination == Destination::file && !job.outputName.empty() && !job.replacesInput &&
        input.isSameFileAs(job.outputName)) {
      return JobFault::from(Fault(FaultKind::sameFile));
    }
    const bool binary = detect(input.head()) == Form::binary;
    JobOutput output(job);
    switch (request.command) {
      case Command::compile:
        if (binary) {
          return wrongInput(request.json ? "Error: Input file is a binary file, not JSON"
                                         : "Error: Input file is a binary file, not a text source");
        }
        return compileStreaming(request, input, output);
      case Command::check:
        if (binary || !request.json) return checkFile(request, job.reportName, input, warnings);
        return compileStreaming(request, input, output);
      case Command::decompile:
      case Command::dump: return convertBinary(request, input, output);
      case Command::fmt:
        if (binary) return wrongInput("Error: Input file is a binary file, not a text source");
        return formatText(request, job, input, output, warnings);
      case Command::get: break;  // runGet
    }
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return JobFault::from(Fault(FaultKind::outOfMemory));
  }
}

}  // namespace vell::tool
