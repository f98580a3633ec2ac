#include "check_command.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "error_output.hpp"
#include "vell/reading.hpp"

namespace vell::tool {

namespace {

void report(const std::string& reportName, const std::vector<Warning>& found) {
  std::string lines;
  for (const Warning& warning : found) lines += warningLine(reportName, warning) + "\n";
  writeError(lines);
}

// One JSON object a line; bytes that are no UTF-8 (a file name, a quoted
// line) are replaced rather than refused.
std::string jsonLine(const nlohmann::json& object) {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The mended line whole while its indentation is one a message writes out;
// past it {"indent": SPACES, "text": CONTENT}, so that the lines of a deeply
// nested text cost what its own lines cost.
nlohmann::json replacementJson(const MendedLine& mended) {
  if (mended.empty()) return nullptr;
  if (mended.indent <= kIndentWrittenOut) return mended.text();
  return {{"indent", mended.indent}, {"text", mended.content}};
}

nlohmann::json placeOrNull(std::uint64_t place) {
  return place != 0 ? nlohmann::json(place) : nlohmann::json(nullptr);
}

void reportJson(const std::string& reportName, const Findings& found) {
  std::string lines;
  for (const Warning& warning : found.warnings) {
    lines += jsonLine({{"file", reportName},
                       {"line", placeOrNull(warning.line)},
                       {"column", placeOrNull(warning.column)},
                       {"position", placeOrNull(warning.position)},
                       {"severity", "warning"},
                       {"kind", warningKindName(warning.kind)},
                       {"message", warning.message},
                       {"replacement", replacementJson(warning.replacement)}});
  }
  if (found.fault) {
    const Fault& fault = *found.fault;
    lines += jsonLine({{"file", reportName},
                       {"line", placeOrNull(fault.line())},
                       {"column", nullptr},
                       {"position", placeOrNull(fault.position())},
                       {"severity", "error"},
                       {"kind", fault.kindName()},
                       {"message", fault.ownMessage()},
                       {"reason", fault.reason().empty() ? nlohmann::json(nullptr)
                                                         : nlohmann::json(fault.reason())},
                       {"replacement", nullptr}});
  }
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string warningLine(const std::string& fileName, const Warning& warning) {
  std::string line = shown(fileName);
  if (warning.line != 0) {
    line += ':' + std::to_string(warning.line) + ':' + std::to_string(warning.column);
  }
  line += ": warning: ";
  if (warning.line == 0) line += "byte " + std::to_string(warning.position) + ": ";
  line += warning.message;
  return line;
}

std::optional<JobFault> checkFile(const Request& request, const std::string& reportName,
                                  InputFile& input, std::size_t& warnings) {
  // The whole file, mapped (a binary file up to 4 GiB, a text up to the
  // bound on text read whole): a file cut while it is checked reads as zeros
  // past its new end and is reported as cut short.
  const bool binary = detect(input.head()) == Form::binary;
  const std::optional<std::string_view> bytes =
      input.readWhole(binary ? kMostBinaryBytes : kMostTextBytes, FileAccess::map);
  if (!bytes) return JobFault::from(input.readFault());
  Result<Findings> found = check(*bytes);
  if (input.wasCut()) return JobFault::from(Fault(FaultKind::damagedOffsetPastEnd));
  if (!found) return JobFault::from(found.fault());
  if (request.report == Report::json) {
    reportJson(reportName, *found);
  } else {
    report(reportName, found->warnings);
  }
  warnings += found->warnings.size();
  if (found->fault) return JobFault::from(*found->fault);
  return std::nullopt;
}

}  // namespace vell::tool
