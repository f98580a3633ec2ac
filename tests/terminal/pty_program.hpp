#pragma once
// Runs one program on a pseudo-terminal of its own, as a person at a terminal
// would: the terminal is the program's controlling terminal, its output is
// read from the terminal's other end and key presses are written there.
// Every wait has a time limit, and a program still running at the end is
// killed, so a test can fail but never hang.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::terminal_test {

using Timeout = std::chrono::milliseconds;

// Long enough for a slow, loaded machine; only a fault ever waits this long.
inline constexpr Timeout kPatience{30'000};

enum class StandardInput { terminal, devNull, closed };

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program's path
  StandardInput input = StandardInput::terminal;
  bool controllingTerminal = true;  // false: the program runs in a session with no terminal
  std::vector<int> ignoredSignals;  // ignored when the program starts, as under nohup
  std::string workingDirectory;
};

class PtyProgram {
 public:
  // Sets the terminal to a mode of its own (so that putting back a default
  // mode instead of the earlier one shows) and starts the program.
  explicit PtyProgram(const Launch& launch);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads output until it holds the text; false after the timeout or when the
  // program ended without writing it.
  bool readUntil(std::string_view text, Timeout timeout = kPatience);
  // Waits until the program has put the terminal into raw mode (no line
  // editing, no echo); false when that does not happen or the program ends.
  bool waitForRawMode(Timeout timeout = kPatience);
  // True while the program runs; reaps it once it has ended.
  bool running();
  void send(std::string_view bytes);
  void sendSignal(int signal);
  void setMode(const termios& mode);

  // The program's wait status once it ended, or nothing after the timeout.
  std::optional<int> waitForExit(Timeout timeout = kPatience);
  // The wait status once the program has stopped, or nothing.
  std::optional<int> waitForStop(Timeout timeout = kPatience);

  const termios& modeBefore() const { return modeBefore_; }
  termios currentMode() const;

  // Both of these first end the program if it still runs (a test that calls
  // them expects it to have ended).
  // Everything the program wrote: a marker written to the terminal after the
  // program ended comes back after all of its output.
  std::string wholeOutput();
  // Takes the bytes that wait unread in the terminal's input, as the next
  // program reading the terminal would get them.
  std::string takeUnreadInput();

 private:
  void endIfRunning();
  void pump(Timeout timeout);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios modeBefore_{};
  std::string output_;
};

bool sameMode(const termios& a, const termios& b);
std::string describeMode(const termios& mode);
std::string describeStatus(const std::optional<int>& status);
// Shows control bytes readably in failure messages.
std::string visible(std::string_view bytes);

}  // namespace vell::terminal_test
