#pragma once
// A program started and left running, for the tests that act on it while
// it works: its standard input is a pipe the test writes at its own pace,
// its output goes to /dev/null, and its end is read with the memory it
// used at most. POSIX only.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::tool_tests {

struct ChildEnd {
  int status = 0;               // as from waitpid
  long peakResidentKiB = 0;     // the most memory it held at once
};

class Child {
 public:
  // argv[0] is the program's path.
  Child(const std::vector<std::string>& argv, const std::filesystem::path& directory);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool feed(std::string_view bytes);
  void closeInput();
  // Waits for the end; nothing when it did not come within the limit (the
  // child is killed then).
  std::optional<ChildEnd> wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

std::string describeStatus(int status);

}  // namespace vell::tool_tests
