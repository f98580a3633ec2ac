#include "get_command.hpp"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "error_output.hpp"
#include "job_fault.hpp"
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

int reportFault(const std::string& file, const Fault& fault, const std::string& reason = {}) {
  const JobFault job = JobFault::from(fault, reason);
  print(stderr, faultLine(file, file, job) + "\n");
  return job.dataFault ? kDataFault : kFileFault;
}

// Where the first step of `path` ends: its first unescaped '/' or its end.
std::size_t stepEnd(std::string_view path) {
  std::size_t i = 0;
  while (i < path.size() && path[i] != '/') i += path[i] == '\\' ? 2 : 1;
  return std::min(i, path.size());
}

// The longest leading part of `path` (whole steps, up to an unescaped '/')
// that still names a group, to say where a path stops leading anywhere.
std::string_view foundPart(const Group& root, std::string_view path) {
  std::string_view found;
  for (std::size_t end = stepEnd(path); end < path.size();
       end += 1 + stepEnd(path.substr(end + 1))) {
    if (!root.find(path.substr(0, end))) break;
    found = path.substr(0, end);
  }
  return found;
}

// The step no child answers to, in words: "[n]" alone is the n-th child
// with an empty name, as "" is the first.
std::string missingChild(std::string_view step) {
  const bool indexOnly = step.size() >= 3 && step.front() == '[' && step.back() == ']' &&
                         step.find_first_not_of("0123456789", 1) == step.size() - 1;
  if (step.empty() || (indexOnly && step.find_first_not_of('0', 1) == step.size() - 1)) {
    return "with an empty name";
  }
  if (indexOnly) return shown(step) + " with an empty name";
  return shown(step);
}

int printGroup(const Request& request, const std::string& file, const Document& document) {
  const Group root = document.root();
  const std::optional<Group> group = root.find(request.path);
  if (!group) {
    // Names the step at which the path stops leading anywhere.
    const std::string_view found = foundPart(root, request.path);
    const std::string_view step =
        std::string_view(request.path).substr(found.empty() ? 0 : found.size() + 1);
    const std::string below = found.empty() ? "the root" : shown(found);
    const std::string_view missing = step.substr(0, stepEnd(step));
    print(stderr, shown(file) + ": no group at " + shown(request.path) + " (" + below +
                      " has no child " + missingChild(missing) +
                      "; name[n] is the n-th child of that name, from 0)\n");
    return kDataFault;
  }
  if (request.key) {
    const std::optional<std::string_view> value = group->attribute(*request.key);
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
      if (error->pastLimit) return reportFault(file, Fault(FaultKind::outOfMemory));
      return reportFault(file, Fault(FaultKind::inputNotOpened), systemErrorText(*error));
    }
    const Result<std::string> binary = compile(text.view());
    if (!binary) return reportFault(file, binary.fault());
    document = Document::open(*binary);
    if (!document) return reportFault(file, document.fault());
    return printGroup(request, file, *document);
  } catch (const std::bad_alloc&) {
    // The JSON or the lines of a very large group.
    return reportFault(file, Fault(FaultKind::outOfMemory));
  }
}

}  // namespace vell::tool
