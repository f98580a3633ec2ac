// `vell` stopped by a signal in the middle of a conversion removes its
// temporary file, leaves an existing output as it was and ends as that
// signal ends a process; killed outright (SIGKILL, which no handler sees) on
// a file system with unnamed files, it leaves nothing either; and a large
// compile holds no more memory than the programs' compile of the same text.
//
// The conversion is held in the middle by its input: a pipe that this test
// writes at its own pace, so nothing depends on how fast the machine is.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "child.hpp"
#include "programs.hpp"
#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "an older output\n";

struct StopCase {
  std::string name;
  int signal;
  bool json;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// True when `folder` can hold a file without a name (Linux's O_TMPFILE).
bool holdsUnnamedFiles(const fs::path& folder) {
#if defined(__linux__) && defined(O_TMPFILE)
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
#else
  (void)folder;
  return false;
#endif
}

class Stopped : public ToolTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  // True once `child` has its new output file open: a temporary name beside
  // the output, or (where /proc shows what a process holds open) any file in
  // the workspace, a file without a name included; false after the limit.
  bool outputOpened(const Child& child) const {
    const fs::path workspace = fs::canonical(dir());
    const fs::path openFiles = "/proc/" + std::to_string(child.pid()) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : listing()) {
        if (name.rfind(".out.txtb.vell-", 0) == 0) return true;
      }
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(openFiles, error)) {
        const fs::path held = fs::read_symlink(entry.path(), error);
        if (!error && held.parent_path() == workspace) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_P(Stopped, RemovesItsTemporaryFileAndEndsByTheSignal) {
  VELL_SKIP_UNDER_EMULATOR();
  const StopCase& c = GetParam();
  // No handler runs for SIGKILL: only a file without a name is gone with
  // the process.
  if (c.signal == SIGKILL && !holdsUnnamedFiles(dir())) {
    GTEST_SKIP() << "the workspace's file system has no files without a name";
  }
  write("out.txtb", kOld);
  std::vector<std::string> args = {toolPath().string(), "compile", "-o", "out.txtb", "-"};
  if (c.json) args.insert(args.begin() + 2, "--json");
  Child vell(args, dir());
  ASSERT_TRUE(vell.started());
  // Half a document, and then nothing more for now: `vell` waits for the rest.
  std::string half = c.json ? R"({"name": "r", "attributes": [)" : "XMLB r {\r\n";
  for (int i = 0; i < 20000; ++i) {
    half += c.json ? "[\"k" + std::to_string(i) + "\", \"v\"],\n"
                   : "k" + std::to_string(i) + " = v ;\r\n";
  }
  ASSERT_TRUE(vell.feed(half));
  ASSERT_TRUE(outputOpened(vell)) << "no output file was opened";

  ASSERT_EQ(kill(vell.pid(), c.signal), 0);
  const std::optional<ChildEnd> end = vell.wait();

  ASSERT_TRUE(end) << "vell did not end";
  EXPECT_TRUE(WIFSIGNALED(end->status) && WTERMSIG(end->status) == c.signal)
      << describeStatus(end->status);
  EXPECT_EQ(listing(), (std::set<std::string>{"out.txtb"}));
  EXPECT_EQ(read("out.txtb"), kOld);
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped,
                         ::testing::Values(StopCase{"InterruptText", SIGINT, false},
                                           StopCase{"TerminateText", SIGTERM, false},
                                           StopCase{"HangUpText", SIGHUP, false},
                                           StopCase{"InterruptJson", SIGINT, true},
                                           StopCase{"TerminateJson", SIGTERM, true},
                                           StopCase{"KillText", SIGKILL, false},
                                           StopCase{"KillJson", SIGKILL, true}),
                         e2e::ByName{});

// A text source of about `bytes` bytes: many groups, each with a few
// attributes, some strings repeated and most of them distinct.
void writeLargeSource(const fs::path& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << "XMLB data {\r\n";
  std::size_t written = 0;
  for (std::size_t i = 0; written < bytes; ++i) {
    std::string group = "   item" + std::to_string(i) + " {\r\n   name = entry number " +
                        std::to_string(i) + " ;\r\n   kind = k" + std::to_string(i % 97) +
                        " ;\r\n   size = " + std::to_string(i * 7) + " ;\r\n   }\r\n\r\n";
    out << group;
    written += group.size();
  }
  out << "}\r\n";
}

TEST_F(ToolTest, LargeCompileHoldsNoMoreMemoryThanTheProgramsCompile) {
  VELL_SKIP_UNDER_EMULATOR();
  constexpr std::size_t kSourceBytes = std::size_t{48} << 20;
  writeLargeSource(at("big.txt"), kSourceBytes);

  Child program({e2e::programPath(e2e::Program::compileOnly).string(), "big.txt"}, dir());
  program.closeInput();
  const std::optional<ChildEnd> programEnd = program.wait();
  ASSERT_TRUE(programEnd && WIFEXITED(programEnd->status));
  Child vell({toolPath().string(), "compile", "-o", "vell.txtb", "big.txt"}, dir());
  vell.closeInput();
  const std::optional<ChildEnd> vellEnd = vell.wait();
  ASSERT_TRUE(vellEnd && WIFEXITED(vellEnd->status) && WEXITSTATUS(vellEnd->status) == 0)
      << (vellEnd ? describeStatus(vellEnd->status) : "did not end");

  ASSERT_TRUE(e2e::sameBytes(read("vell.txtb"), read("big.txtb")));
  // Both read the text in pieces and hold its tree: `vell` holds what the
  // programs hold, give or take a few buffers. Reading the whole text first
  // would add its 48 MB.
  EXPECT_LE(vellEnd->peakResidentKiB,
            programEnd->peakResidentKiB + programEnd->peakResidentKiB / 20 + 4096)
      << "vell " << vellEnd->peakResidentKiB << " KiB, Vellcompile_SE "
      << programEnd->peakResidentKiB << " KiB";
}

}  // namespace
}  // namespace vell::tool_tests
