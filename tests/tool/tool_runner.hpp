#pragma once
// Starting `vell` for the tests, and the reference bytes it is held to.
//
// The same environment as the end-to-end suite applies: VELL_PROGRAM_DIR
// (the folder holding `vell` and the three programs), VELL_PROGRAM_SUFFIX
// (".exe") and VELL_EMULATOR ("/usr/lib/wine/wine64"). Under an emulator the
// "\r\n" line ends of standard error are read as "\n"; standard output is
// compared byte for byte, since `vell` writes it in binary mode everywhere.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.hpp"
#include "workspace.hpp"

namespace vell::tool_tests {

using testing::ProcessResult;

std::filesystem::path toolPath();

// Runs `vell` with `args` in `directory`; `input`, when given, is fed to its
// standard input through a pipe (otherwise it reads /dev/null).
ProcessResult runTool(const std::filesystem::path& directory, const std::vector<std::string>& args,
                      const std::optional<std::string>& input = std::nullopt);

// What Vellcompiler writes for `text` compiled, and for `binary` decompiled.
std::string compiledByVellcompiler(const std::string& text);
std::string decompiledByVellcompiler(const std::string& binary);

// The example shipped with the programs.
std::string exampleSource();

// A text source whose binary file holds the bytes that a text-mode stream
// would change: 0x1A (an attribute count of 26) and 0x0A (a count of 10).
std::string byteValuesSource();

// The usage text's first word, to recognise it without copying it.
inline constexpr const char* kUsageStart = "Usage: vell ";

class ToolTest : public e2e::Workspace {
 protected:
  ProcessResult vell(const std::vector<std::string>& args,
                     const std::optional<std::string>& input = std::nullopt) const {
    return runTool(dir(), args, input);
  }
};

// Exit status, standard output and standard error of a run, all at once, with
// the run's end described when it did not exit.
::testing::AssertionResult ended(const ProcessResult& result, int status, const std::string& out,
                                 const std::string& err);

}  // namespace vell::tool_tests
