// The programs at a real terminal: after a failure they wait for one key
// press, read from the terminal in raw mode, and leave the terminal as they
// found it, whatever ends the wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "console.hpp"
#include "pty_program.hpp"
#include "vell/fault.hpp"

namespace vell::terminal_test {
namespace {

const std::string kTwoWay = VELL_TERMINAL_TWOWAY;
const std::string kCompileOnly = VELL_TERMINAL_COMPILE_ONLY;
const std::string kDecompileOnly = VELL_TERMINAL_DECOMPILE_ONLY;

// How long a waiting program is watched before a key is sent: it must still
// be waiting then. A slow machine only makes this check easier to pass.
constexpr Timeout kStillWaiting{400};

// One argument is a usage error: the program reports it and waits.
Launch failingRun() {
  Launch launch;
  launch.argv = {kTwoWay, "only-one-name"};
  return launch;
}

std::string afterPrompt(const std::string& output) {
  std::size_t at = output.rfind(kKeyPrompt);
  return at == std::string::npos ? output : output.substr(at + kKeyPrompt.size());
}

// Brings the program to its key wait: the prompt is shown, the terminal is
// in raw mode, and a moment later the program is still waiting.
void reachKeyWait(PtyProgram& program) {
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.readUntil(kKeyPrompt))
      << "no prompt; output: " << visible(program.wholeOutput());
  ASSERT_TRUE(program.waitForRawMode()) << "terminal never went into raw mode; program "
                                        << describeStatus(program.waitForExit(Timeout{0}))
                                        << ", mode " << describeMode(program.currentMode());
  std::this_thread::sleep_for(kStillWaiting);
  ASSERT_TRUE(program.running()) << "the wait ended without a key press: "
                                 << describeStatus(program.waitForExit(Timeout{0}));
}

// After the program ended: the terminal's mode is the one it had before,
// nothing was echoed after the prompt, and the input holds exactly what is
// expected to be left for the next program.
void expectTerminalLeftAsFound(PtyProgram& program, std::string_view leftOver = {}) {
  EXPECT_TRUE(sameMode(program.currentMode(), program.modeBefore()))
      << "before: " << describeMode(program.modeBefore())
      << "\nafter:  " << describeMode(program.currentMode());
  EXPECT_EQ(visible(afterPrompt(program.wholeOutput())), "") << "output after the prompt";
  EXPECT_EQ(visible(program.takeUnreadInput()), visible(leftOver)) << "input left unread";
}

void expectExitedWithZero(const std::optional<int>& status) {
  ASSERT_TRUE(status) << "still waiting after the key press";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(status);
}

// ---------------------------------------------------------------------------
// Which key presses end the wait, and that each is taken whole.

struct KeyCase {
  const char* name;
  std::string_view keys;           // what the terminal sends, in one go
  std::string_view leftOver = {};  // typed ahead after the key; stays for the shell
};

void PrintTo(const KeyCase& key, std::ostream* out) {
  *out << visible(key.keys) << " then " << visible(key.leftOver);
}

class KeyPress : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPress, EndsTheWaitWithoutEchoAndTakesExactlyOneKey) {
  const KeyCase& key = GetParam();
  PtyProgram program(failingRun());
  reachKeyWait(program);
  if (HasFatalFailure()) return;

  program.send(std::string(key.keys) + std::string(key.leftOver));
  expectExitedWithZero(program.waitForExit());
  expectTerminalLeftAsFound(program, key.leftOver);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPress,
    ::testing::Values(
        KeyCase{"Letter", "x"}, KeyCase{"Enter", "\r"},
        // The signal and flow-control keys are plain keys while waiting.
        KeyCase{"CtrlC", "\x03"}, KeyCase{"CtrlBackslash", "\x1c"}, KeyCase{"CtrlZ", "\x1a"},
        KeyCase{"CtrlS", "\x13"},
        // Keys that send several bytes.
        KeyCase{"Escape", "\x1b"}, KeyCase{"ArrowUp", "\x1b[A"}, KeyCase{"Home", "\x1b[H"},
        KeyCase{"Delete", "\x1b[3~"}, KeyCase{"PageDown", "\x1b[6~"}, KeyCase{"F1", "\x1bOP"},
        KeyCase{"F5", "\x1b[15~"}, KeyCase{"F12", "\x1b[24~"},
        KeyCase{"CtrlArrowRight", "\x1b[1;5C"}, KeyCase{"F1LinuxConsole", "\x1b[[A"},
        KeyCase{"AltX", "\x1bx"}, KeyCase{"AltArrowUp", "\x1b\x1b[A"},
        KeyCase{"AccentedLetter", "\xc3\xa9"}, KeyCase{"ThreeByteCharacter", "\xe2\x82\xac"},
        // A key typed right after the first one is not swallowed with it.
        KeyCase{"LetterThenLetter", "a", "b"}, KeyCase{"ArrowThenLetter", "\x1b[A", "x"},
        KeyCase{"F5ThenArrow", "\x1b[15~", "\x1b[B"}, KeyCase{"AccentThenLetter", "\xc3\xa9", "z"}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// Every program waits the same way after a failure.

struct ProgramCase {
  const char* name;
  const std::string* path;
  const char* argument;
};

void PrintTo(const ProgramCase& run, std::ostream* out) {
  *out << *run.path << ' ' << run.argument;
}

class EveryProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(EveryProgram, WaitsAfterAFailureUntilAKeyIsPressed) {
  const ProgramCase& run = GetParam();
  Launch launch;
  launch.argv = {*run.path, run.argument};
  PtyProgram program(launch);
  reachKeyWait(program);
  if (HasFatalFailure()) return;
  program.send("q");
  expectExitedWithZero(program.waitForExit());
  expectTerminalLeftAsFound(program);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EveryProgram,
    ::testing::Values(ProgramCase{"TwoWayUsageError", &kTwoWay, "only-one-name"},
                      ProgramCase{"CompileOnlyMissingInput", &kCompileOnly, "/nonexistent/in.txt"},
                      ProgramCase{"DecompileOnlyMissingInput", &kDecompileOnly,
                                  "/nonexistent/in.bin"}),
    [](const ::testing::TestParamInfo<ProgramCase>& param) {
      return std::string(param.param.name);
    });

// ---------------------------------------------------------------------------
// The key comes from the terminal, whatever standard input is.

class StandardInputCase : public ::testing::TestWithParam<StandardInput> {};

TEST_P(StandardInputCase, KeyIsReadFromTheTerminal) {
  Launch launch = failingRun();
  launch.input = GetParam();
  PtyProgram program(launch);
  reachKeyWait(program);
  if (HasFatalFailure()) return;
  program.send("k");
  expectExitedWithZero(program.waitForExit());
  expectTerminalLeftAsFound(program);
}

INSTANTIATE_TEST_SUITE_P(Input, StandardInputCase,
                         ::testing::Values(StandardInput::terminal, StandardInput::devNull,
                                           StandardInput::closed),
                         [](const ::testing::TestParamInfo<StandardInput>& param) {
                           switch (param.param) {
                             case StandardInput::terminal: return "Terminal";
                             case StandardInput::devNull: return "DevNull";
                             case StandardInput::closed: return "Closed";
                           }
                           return "Unknown";
                         });

// ---------------------------------------------------------------------------
// Runs that must not wait at all.

TEST(NoWait, WithoutATerminalTheFailureEndsAtOnce) {
  Launch launch = failingRun();
  launch.controllingTerminal = false;
  PtyProgram program(launch);
  ASSERT_TRUE(program.started());
  expectExitedWithZero(program.waitForExit());
  std::string output = program.wholeOutput();
  EXPECT_NE(output.find(vell::kIncorrectUsage), std::string::npos) << visible(output);
  EXPECT_EQ(visible(afterPrompt(output)), "") << "the prompt ends the output";
  EXPECT_TRUE(sameMode(program.currentMode(), program.modeBefore()));
}

TEST(NoWait, ASuccessfulRunEndsWithoutPromptOrWait) {
  char pattern[] = "/tmp/vell-terminal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  struct RemoveAtEnd {
    std::filesystem::path path;
    ~RemoveAtEnd() { std::filesystem::remove_all(path); }
  } removeAtEnd{folder};
  std::ofstream(folder / "tiny.txt") << "XMLB root {\n   name = value ;\n}\n";

  Launch launch;
  launch.argv = {kTwoWay, "-c", "tiny.txt", "tiny.bin"};
  launch.workingDirectory = folder.string();
  PtyProgram program(launch);
  ASSERT_TRUE(program.started());
  expectExitedWithZero(program.waitForExit());
  std::string output = program.wholeOutput();
  EXPECT_NE(output.find("successfully compiled into tiny.bin"), std::string::npos)
      << visible(output);
  EXPECT_EQ(output.find(kKeyPrompt), std::string::npos) << visible(output);
  EXPECT_TRUE(sameMode(program.currentMode(), program.modeBefore()));
}

// ---------------------------------------------------------------------------
// Signals during the wait: the terminal's mode is put back before the
// signal's own action.

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsTheProcessAndPutsTheModeBack) {
  const int signal = GetParam();
  PtyProgram program(failingRun());
  reachKeyWait(program);
  if (HasFatalFailure()) return;

  program.sendSignal(signal);
  std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(status) << "still running after signal " << signal;
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << describeStatus(status);
  expectTerminalLeftAsFound(program);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& param) {
                           switch (param.param) {
                             case SIGTERM: return "SIGTERM";
                             case SIGHUP: return "SIGHUP";
                             case SIGINT: return "SIGINT";
                             case SIGQUIT: return "SIGQUIT";
                           }
                           return "Other";
                         });

TEST(SignalDuringWait, AnIgnoredSignalStaysIgnored) {
  Launch launch = failingRun();
  launch.ignoredSignals = {SIGHUP};  // as under nohup
  PtyProgram program(launch);
  reachKeyWait(program);
  if (HasFatalFailure()) return;

  program.sendSignal(SIGHUP);
  std::this_thread::sleep_for(kStillWaiting);
  ASSERT_TRUE(program.running()) << describeStatus(program.waitForExit(Timeout{0}));
  program.send("x");
  expectExitedWithZero(program.waitForExit());
  expectTerminalLeftAsFound(program);
}

// A job-control shell puts its own mode back while a job is stopped; when
// the job goes on, the wait takes up raw mode again.
TEST(SignalDuringWait, StoppedAndContinuedItWaitsInRawModeAgain) {
  PtyProgram program(failingRun());
  reachKeyWait(program);
  if (HasFatalFailure()) return;

  program.sendSignal(SIGSTOP);
  std::optional<int> stopped = program.waitForStop();
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped)) << describeStatus(stopped);
  program.setMode(program.modeBefore());
  program.sendSignal(SIGCONT);
  ASSERT_TRUE(program.waitForRawMode())
      << "mode after continuing: " << describeMode(program.currentMode());
  program.send("\x1b[B");
  expectExitedWithZero(program.waitForExit());
  expectTerminalLeftAsFound(program);
}

}  // namespace
}  // namespace vell::terminal_test
