#pragma once
// Runs a program whose output files may grow only up to a limit, so that a
// chosen write fails: the first (limit 0), one in the middle (half the
// whole output) or the last (one byte short of it). A write past the limit
// fails with EFBIG once the signal it raises is ignored, which the program
// inherits through the shell.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vell::testing {

inline bool canLimitFileSize() { return std::filesystem::exists("/usr/bin/prlimit"); }

// The limit at which the write `where` ("first", "middle", "last") of an
// output of `whole` bytes fails.
inline std::uint64_t limitFailing(std::string_view where, std::uint64_t whole) {
  if (where == "first") return 0;
  return where == "middle" ? whole / 2 : whole - 1;
}

// The command line that runs `argv` under the limit.
inline std::vector<std::string> underFileSizeLimit(std::uint64_t limit,
                                                   const std::vector<std::string>& argv) {
  std::vector<std::string> command{
      "/bin/sh", "-c",
      "trap '' XFSZ && exec prlimit --fsize=" + std::to_string(limit) + " \"$0\" \"$@\""};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace vell::testing
