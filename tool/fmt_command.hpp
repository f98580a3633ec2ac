#pragma once
// `vell fmt [--check] [-o OUT] FILE...`: each text source with its
// indentation, separator and terminator slips mended (vell::format), every
// other byte kept. Without -o a FILE is replaced, atomically, only when it
// changes; "-o -" writes standard output; --check writes nothing and names
// each FILE that would change.

#include <optional>

#include "command_line.hpp"

namespace vell::tool {

// What the command line asks that fmt cannot do, found before any FILE is
// read. Each FILE is then formatted as a job of its own (file_job.hpp).
std::optional<UsageError> fmtUsageError(const Request& request);

}  // namespace vell::tool
