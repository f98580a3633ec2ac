#include "check_command.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "compile/compile.hpp"

namespace vell::tool {

namespace {

// Takes every byte and keeps none: `check` compiles for the faults only.
class DiscardingSink final : public detail::ByteSink {
 public:
  bool write(std::string_view) override { return true; }
};

void report(const std::string& reportName, const std::vector<Warning>& found) {
  std::fflush(stdout);
  for (const Warning& warning : found) {
    const std::string line = warningLine(reportName, warning) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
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

std::optional<JobFault> checkTextSource(const std::string& reportName, JobInput& input,
                                        std::size_t& warnings) {
  // The whole text: a file is mapped, not copied.
  const std::optional<std::string_view> text = input.readAll();
  if (!text) return JobFault::from(Fault(FaultKind::inputNotOpened), input.reason());
  DiscardingSink sink;
  const std::optional<Fault> fault = detail::compileText(*text, sink);
  Result<std::vector<Warning>> found = lint(*text);
  if (!found) return JobFault::from(found.fault());
  // The fault's own line is named by the fault.
  if (fault && fault->line() != 0) {
    std::vector<Warning>& list = *found;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Warning& w) { return w.line == fault->line(); }),
               list.end());
  }
  report(reportName, *found);
  warnings += found->size();
  if (fault) return JobFault::from(*fault);
  return std::nullopt;
}

std::optional<JobFault> checkBinaryFile(const std::string& reportName, JobInput& input,
                                        std::size_t& warnings) {
  const std::optional<std::string_view> bytes = input.readAll();
  if (!bytes) return JobFault::from(Fault(FaultKind::inputNotOpened), input.reason());
  const Result<std::vector<Warning>> found = verify(*bytes);
  if (!found) return JobFault::from(found.fault());
  report(reportName, *found);
  warnings += found->size();
  return std::nullopt;
}

}  // namespace vell::tool
