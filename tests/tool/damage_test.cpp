// Every cut and single-byte change of the example's binary file, through
// `vell check`, `vell decompile` and `vell dump --json` in one run each: they
// give the same verdict and the same fault line for every file, and every
// file decompiling accepts is written exactly as --lenient and the programs
// write it.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "damaged_variants.hpp"
#include "tool_runner.hpp"
#include "vell/vell.hpp"

namespace vell::tool_tests {
namespace {

// Each FILE's lines on standard error, by the FILE's name.
std::map<std::string, std::vector<std::string>> linesByFile(const std::string& err) {
  std::map<std::string, std::vector<std::string>> found;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    found[line.substr(0, line.find(':'))].push_back(line);
  }
  return found;
}

std::string faultLine(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.find(": Error: ") != std::string::npos) return line;
  }
  return {};
}

TEST_F(ToolTest, CheckAndDecompileAgreeOnEveryCutAndChange) {
  // Some thousand files, each a process of its own for the programs: the
  // Windows build takes the table above under the emulator.
  VELL_SKIP_UNDER_EMULATOR();
  const std::string sound = compiledByVellcompiler(exampleSource());
  const std::vector<std::string> variants = testing::damagedVariants(sound);
  std::vector<std::string> check{"check"}, strict{"decompile", "-o", "strict/"},
      lenient{"decompile", "--lenient", "-o", "lenient/"}, dump{"dump", "--json"};
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const std::string name = "v" + std::to_string(i) + ".txtb";
    write(name, variants[i]);
    for (auto* args : {&check, &strict, &lenient, &dump}) args->push_back(name);
  }
  std::filesystem::create_directory(at("strict"));
  std::filesystem::create_directory(at("lenient"));
  const auto checked = linesByFile(vell(check).err);
  const auto decompiled = linesByFile(vell(strict).err);
  const auto dumped = linesByFile(vell(dump).err);
  vell(lenient);

  std::size_t refused = 0, written = 0;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const std::string name = "v" + std::to_string(i) + ".txtb";
    const std::string output = "v" + std::to_string(i) + ".txt";
    SCOPED_TRACE(name);
    const auto inCheck = checked.find(name);
    const auto inDecompile = decompiled.find(name);
    const std::string checkFault = inCheck == checked.end() ? "" : faultLine(inCheck->second);
    const std::string decompileFault = inDecompile == decompiled.end() ? "" : faultLine(inDecompile->second);
    const auto inDump = dumped.find(name);
    const std::string dumpFault = inDump == dumped.end() ? "" : faultLine(inDump->second);
    // JSON carries every string: dump refuses the damaged files alone.
    if (decompileFault.find("the text form cannot carry") == std::string::npos) {
      EXPECT_EQ(dumpFault, decompileFault);
    } else {
      EXPECT_EQ(dumpFault, "");
    }
    if (decompileFault.empty()) {
      ++written;
      EXPECT_EQ(checkFault, "");
      EXPECT_EQ(read("strict/" + output), read("lenient/" + output));
      EXPECT_EQ(read("strict/" + output), decompiledByVellcompiler(variants[i]));
      continue;
    }
    ++refused;
    EXPECT_FALSE(exists("strict/" + output));
    if (decompileFault.find("Input file is a text source") != std::string::npos) {
      // One verdict: check read it as a text too, so no binary fault.
      EXPECT_EQ(checkFault.find("Input file is damaged"), std::string::npos) << checkFault;
    } else if (decompileFault.find("the text form cannot carry") != std::string::npos) {
      // A sound file: check warns of the string, and --strict makes it a fault.
      EXPECT_EQ(checkFault, "");
      EXPECT_NE(inCheck, checked.end());
    } else {
      EXPECT_EQ(decompileFault, checkFault);
    }
  }
  EXPECT_GT(refused, 100u);
  EXPECT_GT(written, 0u);
}

}  // namespace
}  // namespace vell::tool_tests
