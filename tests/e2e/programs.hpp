#pragma once
// The three programs under test and how to start them.
//
// Environment:
//   VELL_PROGRAM_DIR     directory that holds all three programs; without it
//                        each program is taken from its own build folder.
//   VELL_PROGRAM_SUFFIX  appended to each program name, e.g. ".exe".
//   VELL_EMULATOR        command put in front of each program, split at
//                        spaces, e.g. "/usr/lib/wine/wine64". Under it the
//                        console's "\r\n" line ends are read as "\n", the
//                        child gets WINEDEBUG=-all, and cases that need POSIX
//                        file system features are skipped.
//   VELL_E2E_TIMEOUT_SECONDS  time limit of one run (default 60); a first run
//                        under an emulator may need longer to set itself up.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.hpp"

namespace vell::e2e {

using testing::describeEnd;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::runProcess;

enum class Program { twoWay, compileOnly, decompileOnly };

std::string programName(Program program);
std::filesystem::path programPath(Program program);

// True when the programs run under an emulator (a foreign build).
bool underEmulator();

// Runs the program file `path` in `directory` with `args`, under the
// emulator when one is set and with the run's time limit; `input`, when
// given, is fed to its standard input (otherwise it reads /dev/null).
ProcessResult runFile(const std::filesystem::path& path, const std::filesystem::path& directory,
                      const std::vector<std::string>& args,
                      const std::optional<std::string>& input = std::nullopt);

// A Windows console ends its lines with "\r\n"; with them read as "\n", a
// foreign build's console text equals a native build's.
std::string nativeLineEnds(const std::string& text);

// Runs the program in `directory` with `args`; the console output is given
// with line ends as a native build writes them.
ProcessResult runProgram(Program program, const std::filesystem::path& directory,
                         const std::vector<std::string>& args);

}  // namespace vell::e2e
