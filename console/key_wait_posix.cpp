// Key wait on POSIX terminals.
//
// The key is read from the controlling terminal (/dev/tty), never from
// standard input, so a redirected or closed standard input neither feeds nor
// ends the wait. For the read the terminal is put in raw mode: no line
// editing, no echo, no signal keys and no flow control, so the interrupt key
// is read as a key like any other. The earlier mode is put back afterwards,
// also when a signal ends or stops the process during the wait.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "key_wait.hpp"

namespace vell {

namespace {

constexpr unsigned char kEscape = 0x1B;

// A key that sends several bytes sends them together; once a sequence has
// started, a gap this long (in tenths of a second) ends it. The Escape key
// alone is told from the start of a longer sequence only by this gap.
constexpr cc_t kSequenceGap = 3;

// Longest run of bytes taken as one key; ends a sequence that never closes.
constexpr std::size_t kLongestKey = 32;

// Signals whose default action ends the process: while the wait runs they
// put the terminal's mode back first. SIGTSTP stops the process: the mode is
// put back while it is stopped. On SIGCONT raw mode is taken up again, since
// a job-control shell sets its own mode while the process is stopped.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int kStopSignal = SIGTSTP;
constexpr int kContinueSignal = SIGCONT;
constexpr std::size_t kHandledCount = std::size(kEndingSignals) + 2;

// What the signal handlers need. The modes are filled in before any handler
// is installed and not changed while one is; only the flags move.
volatile sig_atomic_t handlerTerminal = -1;  // the terminal while the wait runs, else -1
volatile sig_atomic_t readingSequenceTail = 0;
termios earlierMode{};
termios waitMode{};  // raw, blocks until the first byte
termios tailMode{};  // raw, returns after kSequenceGap without a byte

struct PreviousAction {
  int signal;
  bool replaced;
  struct sigaction action;
};
PreviousAction previousActions[kHandledCount];

void setModeRetrying(int terminal, const termios& mode) {
  while (tcsetattr(terminal, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

void putEarlierModeBack() {
  int terminal = handlerTerminal;
  if (terminal >= 0) tcsetattr(terminal, TCSANOW, &earlierMode);
}

void takeUpRawModeAgain() {
  int terminal = handlerTerminal;
  if (terminal >= 0) tcsetattr(terminal, TCSANOW, readingSequenceTail ? &tailMode : &waitMode);
}

void unblockSignal(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void onEndingSignal(int signal) {
  putEarlierModeBack();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  unblockSignal(signal);
  raise(signal);  // the default action ends the process here
}

void onStopSignal(int signal) {
  int savedErrno = errno;
  putEarlierModeBack();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  struct sigaction ours {};
  sigaction(signal, &fallback, &ours);
  unblockSignal(signal);
  raise(signal);  // the process stops here until it is continued
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &ours, nullptr);
  takeUpRawModeAgain();
  errno = savedErrno;
}

void onContinueSignal(int) {
  int savedErrno = errno;
  takeUpRawModeAgain();
  errno = savedErrno;
}

// Takes over the signals that would otherwise end or stop the process with
// their default action. Signals the process ignores or handles itself keep
// their disposition.
void installHandlers() {
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : kEndingSignals) sigaddset(&handled, signal);
  sigaddset(&handled, kStopSignal);
  sigaddset(&handled, kContinueSignal);

  std::size_t index = 0;
  auto takeOver = [&](int signal, void (*handler)(int)) {
    PreviousAction& previous = previousActions[index++];
    previous.signal = signal;
    previous.replaced = false;
    if (sigaction(signal, nullptr, &previous.action) != 0) return;
    if (previous.action.sa_handler != SIG_DFL || (previous.action.sa_flags & SA_SIGINFO)) return;
    struct sigaction ours {};
    ours.sa_handler = handler;
    ours.sa_mask = handled;  // one handler at a time
    ours.sa_flags = SA_RESTART;
    previous.replaced = sigaction(signal, &ours, nullptr) == 0;
  };
  for (int signal : kEndingSignals) takeOver(signal, &onEndingSignal);
  takeOver(kStopSignal, &onStopSignal);
  takeOver(kContinueSignal, &onContinueSignal);
}

void restoreHandlers() {
  for (PreviousAction& previous : previousActions) {
    if (previous.replaced) sigaction(previous.signal, &previous.action, nullptr);
    previous.replaced = false;
  }
}

termios makeRaw(const termios& mode, cc_t minimum, cc_t gap) {
  termios raw = mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_cc[VMIN] = minimum;
  raw.c_cc[VTIME] = gap;
  return raw;
}

// Reads one byte; false when the terminal gives none (gap over, hang-up or
// error), so the wait can never spin.
bool readByte(int terminal, unsigned char& byte) {
  for (;;) {
    ssize_t count = read(terminal, &byte, 1);
    if (count == 1) return true;
    if (count < 0 && errno == EINTR) continue;
    return false;
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  return 1;
}

// A character: one byte, or a UTF-8 lead byte and its continuation bytes.
bool isWholeCharacter(const unsigned char* bytes, std::size_t size) {
  std::size_t length = utf8Length(bytes[0]);
  for (std::size_t i = 1; i < size; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return true;  // broken sequence: take what came
  }
  return size >= length;
}

// The body of ESC [ or ESC O: parameter and intermediate bytes, then one
// final byte. ESC [ [ x is the Linux console's F1 to F5.
bool isWholeControlSequence(const unsigned char* body, std::size_t size, bool linuxForm) {
  if (size == 0) return false;
  if (linuxForm && body[0] == '[') return size >= 2;
  for (std::size_t i = 0; i < size; ++i) {
    if (body[i] >= 0x40 && body[i] <= 0x7E) return true;
    if (body[i] < 0x20 || body[i] > 0x3F) return true;  // not a sequence byte: stop here
  }
  return false;
}

// Whether the bytes read so far make up one key press: a character, an
// escape sequence of a navigation, editing or function key (ESC [ ... or
// ESC O x), or either of them after ESC, as Alt sends them.
bool isWholeKey(const unsigned char* bytes, std::size_t size) {
  while (size >= 2 && bytes[0] == kEscape && bytes[1] == kEscape) {
    ++bytes;
    --size;
  }
  if (bytes[0] != kEscape) return isWholeCharacter(bytes, size);
  if (size == 1) return false;  // Escape alone, or the start of a sequence
  if (bytes[1] == '[') return isWholeControlSequence(bytes + 2, size - 2, true);
  if (bytes[1] == 'O') return isWholeControlSequence(bytes + 2, size - 2, false);
  return isWholeCharacter(bytes + 1, size - 1);
}

// Reads one key press, with every byte it sends, so that none of it is left
// for the next program that reads the terminal.
void readKeyPress(int terminal) {
  unsigned char key[kLongestKey];
  std::size_t size = 0;
  if (!readByte(terminal, key[size])) return;
  ++size;
  if (isWholeKey(key, size)) return;
  readingSequenceTail = 1;
  setModeRetrying(terminal, tailMode);
  while (size < kLongestKey && readByte(terminal, key[size])) {
    ++size;
    if (isWholeKey(key, size)) break;
  }
}

}  // namespace

void waitForKey() {
  int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;  // no controlling terminal: nobody to wait for
  if (tcgetattr(terminal, &earlierMode) != 0) {
    close(terminal);
    return;
  }
  waitMode = makeRaw(earlierMode, 1, 0);
  tailMode = makeRaw(earlierMode, 0, kSequenceGap);
  readingSequenceTail = 0;
  handlerTerminal = terminal;
  installHandlers();
  setModeRetrying(terminal, waitMode);

  readKeyPress(terminal);

  // Mode first, handlers after: a signal in between still finds a handler
  // that leaves the terminal as it was.
  setModeRetrying(terminal, earlierMode);
  restoreHandlers();
  handlerTerminal = -1;
  close(terminal);
}

}  // namespace vell
