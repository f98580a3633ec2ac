/*
 * Turns a choice of program and its arguments into a process request and runs it. Folder, name
 * suffix, emulator and time limit come from environment variables, which are looked up again on
 * each call rather than cached. runProgram finds the path and hands it to runFile, which builds
 * the command line. Line ends are adapted in runProgram alone, so a direct caller of runFile gets
 * the output as captured.
 */
#include "programs.hpp"

#include <cstdlib>
#include <sstream>

namespace vell::e2e {

namespace {

// Treats an unset variable like an empty one; a std::string must not be built from a null pointer.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Build folder of each program in the native build, set by the build system.
std::filesystem::path defaultDirectory(Program program) {
  switch (program) {
    case Program::twoWay: return VELL_E2E_TWOWAY_DIR;
    case Program::compileOnly: return VELL_E2E_COMPILE_ONLY_DIR;
    case Program::decompileOnly: return VELL_E2E_DECOMPILE_ONLY_DIR;
  }
  return {};
}

// Splits at white space without regard to quotes. An empty result means a native run.
std::vector<std::string> emulatorCommand() {
  std::istringstream words(environmentValue("VELL_EMULATOR"));
  std::vector<std::string> command;
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

// "90s" gives 90 seconds, since strtol stops at the first non-digit; "abc", "0" and "-5" fall back
// to 60.
std::chrono::milliseconds runTimeLimit() {
  std::string seconds = environmentValue("VELL_E2E_TIMEOUT_SECONDS");
  long value = seconds.empty() ? 0 : std::strtol(seconds.c_str(), nullptr, 10);
  return std::chrono::seconds(value > 0 ? value : 60);
}

}  // namespace

std::string nativeLineEnds(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a carriage return just before a line feed and keeps others: "a\r\r\nb" becomes
    // "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

std::string programName(Program program) {
  switch (program) {
    case Program::twoWay: return "Vellcompiler";
    case Program::compileOnly: return "Vellcompile_SE";
    case Program::decompileOnly: return "Velldecompile_SE";
  }
  return {};
}

std::filesystem::path programPath(Program program) {
  std::string dir = environmentValue("VELL_PROGRAM_DIR");
  std::filesystem::path directory =
      dir.empty() ? defaultDirectory(program) : std::filesystem::path(dir);
  // Made absolute because the child starts in another folder, where a relative path would point
  // elsewhere.
  return std::filesystem::absolute(
      directory / (programName(program) + environmentValue("VELL_PROGRAM_SUFFIX")));
}

bool underEmulator() { return !emulatorCommand().empty(); }

ProcessResult runFile(const std::filesystem::path& path, const std::filesystem::path& directory,
                      const std::vector<std::string>& args,
                      const std::optional<std::string>& input) {
  ProcessRequest request;
  request.argv = emulatorCommand();
  // Must be noted before the program path is added, since argv is not empty after that.
  const bool emulated = !request.argv.empty();
  request.argv.push_back(path.string());
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.workingDirectory = directory.string();
  request.timeout = runTimeLimit();
  request.input = input;
  if (emulated) request.extraEnvironment.push_back("WINEDEBUG=-all");
  return runProcess(request);
}

ProcessResult runProgram(Program program, const std::filesystem::path& directory,
                         const std::vector<std::string>& args) {
  ProcessResult result = runFile(programPath(program), directory, args);
  if (underEmulator()) result.out = nativeLineEnds(result.out);
  return result;
}

}  // namespace vell::e2e
