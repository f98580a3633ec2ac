/*
 * Answers one query about one FILE: it is first opened as a binary document, and only the
 * textSource fault leads on to reading and compiling it as text. Both ways end in printGroup(),
 * which finds the group and prints it or one value. The int that comes back is the exit status.
 */
#include "get_command.hpp"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "error_output.hpp"
#include "job_fault.hpp"
#include "path_hint.hpp"
#include "run_tool.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"
#include "vell/files.hpp"
#include "vell_json.hpp"

namespace vell::tool {

namespace {

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The JobFault that words the message also picks the exit status, through its dataFault flag.
int reportFault(const std::string& file, const Fault& fault, const std::string& reason = {}) {
  const JobFault job = JobFault::from(fault, reason);
  print(stderr, faultLine(file, file, job) + "\n");
  return job.dataFault ? kDataFault : kFileFault;
}

int printGroup(const Request& request, const std::string& file, const Document& document) {
  const Group root = document.root();
  const std::optional<Group> group = root.find(request.path);
  if (!group) {
    print(stderr, shown(file) + ": no group at " + shown(request.path) + " (" +
                      missingPathReason(root, request.path) + ")\n");
    return kDataFault;
  }
  // KEY is looked at before --json, so with both only the value is printed, as a JSON string.
  if (request.key) {
    const std::optional<std::string_view> value = group->attribute(*request.key);
    // Only a missing attribute fails; an empty value still counts as found and returns kSuccess.
    if (!value) {
      print(stderr, shown(file) + ": the group at " + shown(request.path) + " has no attribute " +
                        shown(*request.key) + "\n");
      return kDataFault;
    }
    print(stdout, (request.json ? json::stringToJson(*value) : std::string(*value)) + "\n");
    return kSuccess;
  }
  if (request.json) {
    print(stdout, json::groupToJson(*group));
    return kSuccess;
  }
  std::string out;
  for (const Attribute attribute : group->attributes()) {
    out.append(attribute.key).append(" = ").append(attribute.value) += '\n';
  }
  print(stdout, out);
  return kSuccess;
}

}  // namespace

int runGet(const Request& request) {
  // front() needs request.files to hold at least one name.
  const std::string& file = request.files.front();
  const Reading reading = request.lenient ? Reading::lenient : Reading::strict;
  try {
    // A binary file is read in place; only a text source is read whole and
    // compiled in memory first.
    Result<Document> document = Document::load(file, reading);
    if (document) return printGroup(request, file, *document);
    if (document.fault().kind() != FaultKind::textSource) {
      return reportFault(file, document.fault());
    }
    FileBytes text;
    if (const std::optional<SystemError> error = readWholeFile(file, text, kMostTextBytes)) {
      // A text over kMostTextBytes is reported as out of memory, not as a file that could not be
      // opened.
      if (error->pastLimit) return reportFault(file, Fault(FaultKind::outOfMemory));
      return reportFault(file, Fault(FaultKind::inputNotOpened), systemErrorText(*error));
    }
    const Result<std::string> binary = compile(text.view());
    if (!binary) return reportFault(file, binary.fault());
    // binary stays in scope until printGroup() has returned. The reading mode is not passed here,
    // so --lenient bears only on load() above.
    document = Document::open(*binary);
    if (!document) return reportFault(file, document.fault());
    return printGroup(request, file, *document);
  } catch (const std::bad_alloc&) {
    // The JSON or the lines of a very large group.
    return reportFault(file, Fault(FaultKind::outOfMemory));
  }
}

}  // namespace vell::tool
