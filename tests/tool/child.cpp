#include "child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vell::tool_tests {

namespace {
// Long enough for a slow, loaded machine; only a fault ever waits this long.
constexpr auto kPatience = std::chrono::seconds(120);
}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& directory) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    setsid();  // no controlling terminal: a program's key wait returns at once
    if (chdir(directory.c_str()) != 0) _exit(127);
    // The signals the test sends act as they do for a program started by a shell.
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[0]);
  if (pid < 0) {
    close(pipeEnds[1]);
    return;
  }
  pid_ = pid;
  input_ = pipeEnds[1];
  // A child that ends early must not end this test through SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
  closeInput();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Child::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

void Child::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::optional<ChildEnd> Child::wait() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (pid_ > 0) {
    int status = 0;
    rusage usage{};
    const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      pid_ = -1;
      return ChildEnd{status, usage.ru_maxrss};
    }
    if (done < 0 || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace vell::tool_tests
