/*
 * Starts `vell` and judges how a run ended, and gets the reference bytes by having Vellcompiler
 * convert the same input. A reference request first looks in a cache keyed by direction and input.
 * On a miss the input is written to a fresh directory, Vellcompiler runs there, and its output
 * file is read back. Trouble while preparing a reference is thrown as a runtime_error, whereas
 * `ended` reports an unexpected result as a gtest assertion.
 */
#include "tool_runner.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "programs.hpp"

namespace vell::tool_tests {

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  // getenv returns null for an unset name, which std::string can't be built from; callers
  // therefore see unset and empty as the same thing.
  return value ? value : "";
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing here brings a late write error out where it can be tested; the stream's destructor
  // would drop it silently.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Runs Vellcompiler once on `input` in a directory of its own and returns
// what it wrote.
std::string convertByVellcompiler(bool compile, const std::string& input) {
  std::string pattern = (fs::temp_directory_path() / "vell-tool-ref-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` holds the real directory name only after
  // this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
  const fs::path dir = pattern;
  writeWhole(dir / "in", input);
  std::vector<std::string> args = {"in", "out"};
  if (compile) args.insert(args.begin(), "-c");
  const ProcessResult result = e2e::runProgram(e2e::Program::twoWay, dir, args);
  std::string output;
  const bool written = result.exited && fs::exists(dir / "out");
  if (written) output = readWhole(dir / "out");
  // The directory goes before the check below can throw, so a failed conversion is cleaned up too.
  // The error_code overload keeps a failed removal from hiding the conversion's own result.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (!written || output.empty()) {
    throw std::runtime_error("Vellcompiler did not convert the reference input: " +
                             testing::describeEnd(result) + "\n" + result.out);
  }
  return output;
}

std::string cached(bool compile, const std::string& input) {
  static std::map<std::pair<bool, std::string>, std::string> done;
  auto key = std::make_pair(compile, input);
  auto found = done.find(key);
  // The conversion runs before emplace, so if it throws nothing is stored and the next request
  // tries again.
  if (found == done.end()) found = done.emplace(key, convertByVellcompiler(compile, input)).first;
  return found->second;
}

}  // namespace

fs::path toolPath() {
  const std::string dir = environmentValue("VELL_PROGRAM_DIR");
  const fs::path directory = dir.empty() ? fs::path(VELL_TOOL_DIR) : fs::path(dir);
  // Made absolute because the program is run for another directory, where a relative path could
  // lead elsewhere.
  return fs::absolute(directory / ("vell" + environmentValue("VELL_PROGRAM_SUFFIX")));
}

ProcessResult runTool(const fs::path& directory, const std::vector<std::string>& args,
                      const std::optional<std::string>& input) {
  ProcessResult result = e2e::runFile(toolPath(), directory, args, input);
  if (e2e::underEmulator()) result.err = e2e::nativeLineEnds(result.err);
  return result;
}

std::string compiledByVellcompiler(const std::string& text) { return cached(true, text); }

std::string decompiledByVellcompiler(const std::string& binary) { return cached(false, binary); }

std::string exampleSource() { return readWhole(fs::path(VELL_TOOL_EXAMPLES_DIR) / "config.txt"); }

std::string byteValuesSource() {
  std::string text = "XMLB bytes {\r\n";
  for (int i = 0; i < 26; ++i) {
    text += "key" + std::to_string(i) + " = value " + std::to_string(i) + " ;\r\n";
  }
  text += "   ten {\r\n";
  // Ten attributes for the child, after the root's 26 above: the two loop bounds are what puts
  // 0x0A and 0x1A into the binary.
  for (int i = 0; i < 10; ++i) text += "   k" + std::to_string(i) + " = v ;\r\n";
  text += "   }\r\n\r\n}\r\n";
  return text;
}

::testing::AssertionResult ended(const ProcessResult& result, int status, const std::string& out,
                                 const std::string& err) {
  // The way the run ended is checked before its output, so a crash or timeout is reported as such
  // and not as a difference in text.
  if (!result.started || result.timedOut || !result.exited || result.exitCode != status) {
    return ::testing::AssertionFailure() << "expected exit status " << status << ", but `vell` "
                                         << testing::describeEnd(result) << "\nstandard error:\n"
                                         << result.err;
  }
  if (result.err != err) {
    return ::testing::AssertionFailure() << "standard error:\n"
                                         << result.err << "--- expected:\n"
                                         << err;
  }
  ::testing::AssertionResult sameOut = e2e::sameBytes(result.out, out);
  if (!sameOut) return ::testing::AssertionFailure() << "standard output: " << sameOut.message();
  return ::testing::AssertionSuccess();
}

}  // namespace vell::tool_tests
