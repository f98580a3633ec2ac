#pragma once
// Everything the programs say to their user goes through here: the banner,
// the success line and the fatal stop. All of it goes to standard output and
// is flushed at once; nothing is written to standard error.

#include <string>
#include <string_view>

namespace vell {

enum class Layout {
  spaced,  // line end, message, line end, line end, prompt
  tight,   // message, line end, prompt
};

enum class Direction { compile, decompile };

inline constexpr std::string_view kTitleTwoWay = "     Vellcompiler     ";
inline constexpr std::string_view kTitleCompileOnly = "     Vellcompile SE     ";
inline constexpr std::string_view kTitleDecompileOnly = "     Velldecompile SE     ";
inline constexpr std::string_view kSeparatorLine =
    " ===================<<<<<<^^^^>>>>>>===================== ";
inline constexpr std::string_view kKeyPrompt = "Press a key to quit";

// Writes text to standard output and flushes it.
void writeConsole(std::string_view text);

void printBanner(std::string_view titleLine);
void printSuccess(std::string_view inputName, std::string_view outputName, Direction direction);

// The exact console text of a fatal stop: the message in its layout, then the
// key prompt without a line end.
std::string formatFatalStop(std::string_view message, Layout layout);

// A stop handler reports a fatal failure and must not return. The programs use
// the default one (print, wait for a key, end the process with status 0);
// tests and fuzz targets install one that throws, so that the stages can run
// in-process.
using StopHandler = void (*)(std::string_view message, Layout layout);
StopHandler setStopHandler(StopHandler handler);
void defaultStopHandler(std::string_view message, Layout layout);

// Ends the conversion through the current stop handler. Never returns.
[[noreturn]] void fatalStop(std::string_view message, Layout layout);

// Blocks until one key is pressed on the terminal; returns at once when the
// process has no terminal.
void waitForKey();

}  // namespace vell
