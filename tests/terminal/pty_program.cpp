/*
 * Starts a program on a new pseudo-terminal, collects what it prints and records how it ends. The
 * constructor opens the terminal, sets its mode and forks; the child arranges session, descriptors
 * and signals before exec. The timed waits loop over a condition and a deadline, and call pump in
 * between to move bytes from the master side into output_, so the program does not block on a full
 * terminal. Once status_ holds an end status, pid_ is no longer signalled or waited for.
 * wholeOutput and takeUnreadInput kill a program that still runs, so they belong after the steps
 * that need it alive.
 */
#include "pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace vell::terminal_test {

namespace {

using Clock = std::chrono::steady_clock;

// Must not occur in a program's own output, since wholeOutput cuts at the first match. It holds no
// newline, which the terminal could turn into two bytes.
constexpr std::string_view kOutputMarker = "<<end of program output>>";

// Moves a descriptor above the standard three, which the test process may
// lack (it can run with no standard input), and keeps it out of the program.
int moveAboveStandard(int fd) {
  if (fd < 0) return fd;
  // Takes the lowest free descriptor from 3 up. A slave left at 1 would make dup2(slave, 1) a
  // no-op that keeps close-on-exec set, and the program would lose its output. The original is
  // closed even when this fails, so the caller has nothing to release.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// A mode that no default has, with line editing, echo, signal keys and flow
// control on, as at a shell prompt.
termios distinctMode(termios mode) {
  mode.c_iflag |= ICRNL | IXON | IXANY;
  mode.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  mode.c_cc[VERASE] = 0x08;
  mode.c_cc[VKILL] = 0x0B;
  // VMIN and VTIME have no effect while ICANON is on; they are here to be compared after the
  // program has restored the mode.
  mode.c_cc[VMIN] = 2;
  mode.c_cc[VTIME] = 4;
  return mode;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(const Launch& launch, int slave, std::vector<char*>& argv) {
  // Has to precede TIOCSCTTY, which only a session leader without a controlling terminal may use.
  setsid();
  if (launch.controllingTerminal) ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  switch (launch.input) {
    case StandardInput::terminal: dup2(slave, 0); break;
    case StandardInput::devNull: {
      int null = open("/dev/null", O_RDONLY);
      // A result of 0 means descriptor 0 was free and /dev/null already sits there, so closing it
      // would undo the work.
      if (null > 0) {
        dup2(null, 0);
        close(null);
      }
      break;
    }
    case StandardInput::closed: close(0); break;
  }
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT must not leave core files behind
  // Ignored signals stay ignored across exec, so those of the test process are reset first; the
  // requested ones must be set after this loop. The signal mask is inherited too, hence the
  // clearing below.
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  for (int number : launch.ignoredSignals) signal(number, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Comes before execv, so a relative argv[0] is looked up from the new directory.
  if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// Each early return leaves pid_ at -1, so started() is false, and the destructor closes whatever
// descriptors were stored.
PtyProgram::PtyProgram(const Launch& launch) {
  if (launch.argv.empty()) return;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
  master_ = moveAboveStandard(master);
  // The parent keeps this side open so that the mode, the unread input and the marker write still
  // work after the program has ended.
  slave_ = moveAboveStandard(slave);
  if (master_ < 0 || slave_ < 0) return;
  termios mode{};
  if (tcgetattr(slave_, &mode) != 0) return;
  modeBefore_ = distinctMode(mode);
  if (tcsetattr(slave_, TCSANOW, &modeBefore_) != 0) return;
  tcgetattr(slave_, &modeBefore_);  // as the terminal holds it

  // Built before the fork because the child must not allocate memory; the copy supplies the
  // writable strings execv's signature asks for.
  std::vector<std::string> arguments = launch.argv;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) becomeProgram(launch, slave_, argv);
  pid_ = pid;
}

PtyProgram::~PtyProgram() {
  endIfRunning();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtyProgram::endIfRunning() {
  // A reaped pid may be given to another process, so it must not be killed again.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped == pid_) status_ = status;
}

// Does at most one read, of up to 4096 bytes, and may add nothing; callers loop and check again.
void PtyProgram::pump(Timeout timeout) {
  pollfd poller{master_, POLLIN, 0};
  if (poll(&poller, 1, static_cast<int>(timeout.count())) <= 0) return;
  char buffer[4096];
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count > 0) output_.append(buffer, static_cast<std::size_t>(count));
}

bool PtyProgram::running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  pid_t reaped = waitpid(pid_, &status, WNOHANG);
  if (reaped == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
    status_ = status;
    return false;
  }
  return reaped == 0 || (reaped < 0 && errno == EINTR);
}

bool PtyProgram::readUntil(std::string_view text, Timeout timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    // The last bytes may still be in the terminal when the program is reaped, so the whole output
    // is searched once more. Text found is not consumed: a later call for the same text succeeds
    // at once.
    if (!running()) return wholeOutput().find(text) != std::string::npos;
    if (Clock::now() >= deadline) return false;
    pump(Timeout{20});
  }
  return true;
}

bool PtyProgram::waitForRawMode(Timeout timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    termios mode = currentMode();
    if ((mode.c_lflag & (ICANON | ECHO)) == 0) return true;
    if (!running() || Clock::now() >= deadline) return false;
    pump(Timeout{10});
  }
}

void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(master_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void PtyProgram::sendSignal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

void PtyProgram::setMode(const termios& mode) { tcsetattr(slave_, TCSANOW, &mode); }

std::optional<int> PtyProgram::waitForExit(Timeout timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    pump(Timeout{10});
  }
  return status_;
}

std::optional<int> PtyProgram::waitForStop(Timeout timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (pid_ > 0 && !status_ && Clock::now() < deadline) {
    int status = 0;
    pid_t reaped = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (reaped == pid_) {
      if (WIFSTOPPED(status)) return status;
      // An end seen here must be stored, as waitpid reports it only once. A stop is not stored,
      // because the program can still be continued.
      if (WIFEXITED(status) || WIFSIGNALED(status)) status_ = status;
    }
    pump(Timeout{10});
  }
  return std::nullopt;
}

termios PtyProgram::currentMode() const {
  termios mode{};
  tcgetattr(slave_, &mode);
  return mode;
}

std::string PtyProgram::wholeOutput() {
  // The terminal passes output on in order, so once the marker written now
  // has come back, everything written before it has come back too. The
  // write must not block where a stop key has halted the terminal's output.
  endIfRunning();
  int flags = fcntl(slave_, F_GETFL);
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  ssize_t written = write(slave_, kOutputMarker.data(), kOutputMarker.size());
  fcntl(slave_, F_SETFL, flags);
  if (written != static_cast<ssize_t>(kOutputMarker.size())) return output_;
  const Clock::time_point deadline = Clock::now() + kPatience;
  std::size_t at;
  while ((at = output_.find(kOutputMarker)) == std::string::npos && Clock::now() < deadline) {
    pump(Timeout{20});
  }
  // Removing the marker lets a later call write and find a fresh one.
  if (at != std::string::npos) output_.erase(at, kOutputMarker.size());
  return output_;
}

std::string PtyProgram::takeUnreadInput() {
  endIfRunning();  // a program still reading would hold the terminal's input
  termios kept = currentMode();
  termios nonBlocking = kept;
  // Without ICANON, a line not yet finished by Enter can be read too. VMIN and VTIME at 0 make
  // read return 0 on empty input, which ends the loop. TCSANOW keeps the waiting bytes, where
  // TCSAFLUSH would discard them.
  nonBlocking.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  nonBlocking.c_cc[VMIN] = 0;
  nonBlocking.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &nonBlocking);
  std::string unread;
  char buffer[256];
  ssize_t count;
  while ((count = read(slave_, buffer, sizeof buffer)) > 0) {
    unread.append(buffer, static_cast<std::size_t>(count));
  }
  tcsetattr(slave_, TCSANOW, &kept);
  return unread;
}

bool sameMode(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeMode(const termios& mode) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag=%#lx oflag=%#lx cflag=%#lx lflag=%#lx cc=",
                static_cast<unsigned long>(mode.c_iflag), static_cast<unsigned long>(mode.c_oflag),
                static_cast<unsigned long>(mode.c_cflag), static_cast<unsigned long>(mode.c_lflag));
  std::string described = text;
  for (std::size_t i = 0; i < NCCS; ++i) {
    std::snprintf(text, sizeof text, "%s%02x", i ? "," : "", static_cast<unsigned>(mode.c_cc[i]));
    described += text;
  }
  return described;
}

std::string describeStatus(const std::optional<int>& status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit status " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "ended by signal " + std::to_string(WTERMSIG(*status));
  if (WIFSTOPPED(*status)) return "stopped by signal " + std::to_string(WSTOPSIG(*status));
  return "wait status " + std::to_string(*status);
}

std::string visible(std::string_view bytes) {
  std::string shown;
  // The unsigned type keeps 0xB1 as \xb1 instead of a sign-extended value. A backslash is escaped
  // as \x5c, so it cannot be mistaken for the start of an escape.
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace vell::terminal_test
