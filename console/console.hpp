#pragma once
// Everything the three console programs say to their user goes through here:
// the banner, the success line, and a fault followed by the key prompt. All of
// it goes to standard output and is flushed at once; nothing is written to
// standard error.

#include <string_view>

#include "vell/fault.hpp"

namespace vell {

enum class Direction { compile, decompile };

inline constexpr std::string_view kTitleTwoWay = "     Vellcompiler     ";
inline constexpr std::string_view kTitleCompileOnly = "     Vellcompile SE     ";
inline constexpr std::string_view kTitleDecompileOnly = "     Velldecompile SE     ";
inline constexpr std::string_view kSeparatorLine =
    " ===================<<<<<<^^^^>>>>>>===================== ";
inline constexpr std::string_view kKeyPrompt = "Press a key to quit";
// The one fault that is the programs' own: a command line they cannot take.
inline constexpr std::string_view kIncorrectUsage =
    "Error: Incorrect usage. Specify input and ouput filenames";

// Writes text to standard output and flushes it.
void writeConsole(std::string_view text);

void printBanner(std::string_view titleLine);
void printSuccess(std::string_view inputName, std::string_view outputName, Direction direction);

// Prints the fault's message in its layout and the key prompt (without a
// line end), waits for a key and ends the process with status 0. Takes no
// memory from the heap. Only program entries call it.
[[noreturn]] void stopWithFault(const Fault& fault);
// The same for a command line the program cannot take (kIncorrectUsage).
[[noreturn]] void stopWithUsageFault();

}  // namespace vell
