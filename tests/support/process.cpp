#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace vell::testing {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for output may block before the child's state is looked
// at again. A helper process of an emulator may keep the pipes open after the
// child itself has ended; the child's end is what counts.
constexpr std::chrono::milliseconds kPollSlice{20};

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool ok() const { return fds_[0] >= 0; }
  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }
  void closeRead() { closeFd(fds_[0]); }
  void closeWrite() { closeFd(fds_[1]); }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2];
};

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

std::string_view variableName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the extra entries put in place of any
// variable of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view current(*entry);
    bool replaced = false;
    for (const std::string& added : extra) {
      if (variableName(added) == variableName(current)) replaced = true;
    }
    if (!replaced) result.emplace_back(current);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is available on `fd` into `into`. False once the pipe is at its end.
bool readAvailable(int fd, std::string& into) {
  char block[65536];
  while (true) {
    ssize_t got = read(fd, block, sizeof block);
    if (got > 0) {
      into.append(block, std::size_t(got));
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Writes what the pipe takes of `rest` to `fd` and drops it from `rest`.
// False once feeding is over: everything written, or the child closed its end
// (then the SIGPIPE that the write raised is taken back, so that this
// process goes on).
bool writeAvailable(int fd, std::string_view& rest) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  bool feeding = true;
  while (!rest.empty()) {
    ssize_t put = write(fd, rest.data(), rest.size());
    if (put > 0) {
      rest.remove_prefix(std::size_t(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (put < 0 && errno == EPIPE) {
      const timespec noWait{};
      sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    feeding = false;
    break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return feeding && !rest.empty();
}

std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
  ProcessResult result;
  if (request.argv.empty()) {
    result.startError = "no program given";
    return result;
  }
  Pipe in, out, err;
  if (!in.ok() || !out.ok() || !err.ok()) {
    result.startError = failure("pipe", errno);
    return result;
  }

  FileActions actions;
  if (request.input) {
    posix_spawn_file_actions_adddup2(actions.get(), in.readEnd(), 0);
  } else {
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(actions.get(), out.writeEnd(), 1);
  posix_spawn_file_actions_adddup2(actions.get(), err.writeEnd(), 2);
  if (!request.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(actions.get(), request.workingDirectory.c_str());
  }
  SpawnAttributes attributes;
  // A session of its own: no controlling terminal, and a process group that
  // can be killed as a whole at the time limit.
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);

  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = childEnvironment(request.extraEnvironment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envPointers = pointersTo(env);

  pid_t pid = -1;
  int spawnError = posix_spawnp(&pid, argvPointers[0], actions.get(), attributes.get(),
                                argvPointers.data(), envPointers.data());
  if (spawnError != 0) {
    result.startError = failure(("posix_spawn " + argv[0]).c_str(), spawnError);
    return result;
  }
  result.started = true;
  in.closeRead();
  out.closeWrite();
  err.closeWrite();
  std::string_view input = request.input ? std::string_view(*request.input) : std::string_view();
  bool inOpen = !input.empty();
  if (inOpen) {
    fcntl(in.writeEnd(), F_SETFL, O_NONBLOCK);
  } else {
    in.closeWrite();  // the child sees the end of its input at once
  }
  fcntl(out.readEnd(), F_SETFL, O_NONBLOCK);
  fcntl(err.readEnd(), F_SETFL, O_NONBLOCK);

  const Clock::time_point deadline = Clock::now() + request.timeout;
  bool outOpen = true, errOpen = true;
  int status = 0;
  bool reaped = false;
  while (true) {
    pollfd fds[3] = {
        {out.readEnd(), POLLIN, 0}, {err.readEnd(), POLLIN, 0}, {in.writeEnd(), POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (!inOpen) fds[2].fd = -1;
    // With every pipe at its end this only waits a moment for the child's end.
    poll(fds, 3, (outOpen || errOpen || inOpen) ? int(kPollSlice.count()) : 1);
    if (inOpen && fds[2].revents != 0) {
      inOpen = writeAvailable(in.writeEnd(), input);
      if (!inOpen) in.closeWrite();
    }
    if (outOpen) outOpen = readAvailable(out.readEnd(), result.out);
    if (errOpen) errOpen = readAvailable(err.readEnd(), result.err);
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      reaped = true;
      // Everything the child wrote before it ended is in the pipes now.
      if (outOpen) readAvailable(out.readEnd(), result.out);
      if (errOpen) readAvailable(err.readEnd(), result.err);
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
  }
  if (!reaped) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string describeEnd(const ProcessResult& result) {
  if (!result.started) return "not started (" + result.startError + ")";
  if (result.timedOut) return "killed at the time limit";
  if (result.exited) return "exited with status " + std::to_string(result.exitCode);
  return "ended by signal " + std::to_string(result.signal);
}

}  // namespace vell::testing
