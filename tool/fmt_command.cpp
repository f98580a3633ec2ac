/*
 * Turns down fmt command lines that contradict themselves: --check together with -o, or several
 * FILEs sent to one named output.
 */
#include "fmt_command.hpp"

namespace vell::tool {

std::optional<UsageError> fmtUsageError(const Request& request) {
  if (request.checkOnly && request.output) return UsageError{"--check writes nothing: no -o"};
  if (request.output && *request.output != kStandardStream && request.files.size() > 1) {
    return UsageError{"with several FILEs, fmt -o takes only \"-\""};
  }
  return std::nullopt;
}

}  // namespace vell::tool
