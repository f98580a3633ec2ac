// The real programs on inputs nested far deeper than a call stack could
// follow: they finish and report like on any other input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "deep_inputs.hpp"
#include "run_program.hpp"
#include "vell/convert.hpp"

namespace vell {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;

// A folder of its own for one test, removed with everything in it.
class Workspace {
 public:
  Workspace() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("vell-deep-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path dir_;
};

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string tail(const std::string& text) {
  return text.substr(text.size() > 200 ? text.size() - 200 : 0);
}

const std::string kWriteFailure =
    "\nError: Output file could not be written\n\nPress a key to quit";

// Decompiles a binary into `device`, by the two-way program or, through an
// output name that is a link to the device, by the decompile-only program.
testing::ProgramRun decompileInto(const Workspace& space, const std::string& binary,
                                  const std::string& device, bool decompileOnly) {
  space.write("deep.txtb", binary);
  if (!decompileOnly) return runProgram(VELL_TWOWAY_PROGRAM, {space.file("deep.txtb"), device});
  fs::create_symlink(device, space.file("deep.txt"));
  return runProgram(VELL_DECOMPILE_PROGRAM, {space.file("deep.txtb")});
}

class DeepDecompile : public ::testing::TestWithParam<bool> {};

TEST_P(DeepDecompile, MillionLevelsIntoAFullDeviceReportTheWriteFailure) {
  Workspace space;
  const testing::ProgramRun run =
      decompileInto(space, testing::chainBinary(1'000'000), "/dev/full", GetParam());
  ASSERT_TRUE(run.exited) << "the program did not exit; its output ends: " << tail(run.output);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(endsWith(run.output, kWriteFailure)) << tail(run.output);
}

TEST_P(DeepDecompile, HundredThousandLevelsIntoTheNullDevice) {
  Workspace space;
  const testing::ProgramRun run =
      decompileInto(space, testing::chainBinary(100'000), "/dev/null", GetParam());
  ASSERT_TRUE(run.exited) << "the program did not exit; its output ends: " << tail(run.output);
  EXPECT_EQ(run.status, 0);
  const std::string output = GetParam() ? space.file("deep.txt") : "/dev/null";
  EXPECT_TRUE(endsWith(run.output, "\nFile " + space.file("deep.txtb") +
                                       " successfully decompiled into " + output + "\n"))
      << tail(run.output);
}

std::string decompilerName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "DecompileOnly" : "TwoWay";
}

INSTANTIATE_TEST_SUITE_P(Programs, DeepDecompile, ::testing::Bool(), decompilerName);

// Compiles a 5,000-level text and decompiles the result, with the
// single-direction programs or with the two-way program.
class DeepText : public ::testing::TestWithParam<bool> {};

TEST_P(DeepText, FiveThousandLevelsCompileAndDecompileToTheSameBytes) {
  const bool singleDirection = GetParam();
  Workspace space;
  const std::string text = testing::chainText(5000);
  space.write("deep.txt", text);

  const testing::ProgramRun compiled =
      singleDirection ? runProgram(VELL_COMPILE_PROGRAM, {space.file("deep.txt")})
                      : runProgram(VELL_TWOWAY_PROGRAM,
                                   {"-c", space.file("deep.txt"), space.file("deep.txtb")});
  ASSERT_TRUE(compiled.exited && compiled.status == 0) << tail(compiled.output);
  ASSERT_TRUE(
      endsWith(compiled.output, " successfully compiled into " + space.file("deep.txtb") + "\n"))
      << tail(compiled.output);
  EXPECT_TRUE(readFileBytes(space.file("deep.txtb")) == testing::chainBinary(5000))
      << "the compiled chain differs from the expected file";

  fs::remove(space.file("deep.txt"));
  const testing::ProgramRun decompiled =
      singleDirection
          ? runProgram(VELL_DECOMPILE_PROGRAM, {space.file("deep.txtb")})
          : runProgram(VELL_TWOWAY_PROGRAM, {space.file("deep.txtb"), space.file("deep.txt")});
  ASSERT_TRUE(decompiled.exited && decompiled.status == 0) << tail(decompiled.output);
  EXPECT_TRUE(readFileBytes(space.file("deep.txt")) == text)
      << "the decompiled text differs from the original";
}

std::string programsName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "SingleDirection" : "TwoWay";
}

INSTANTIATE_TEST_SUITE_P(Programs, DeepText, ::testing::Bool(), programsName);

// A source of tens of megabytes, larger than the output buffer many times
// over. Nesting varies, attributes stand before and after child groups,
// and most strings repeat while some never do.
std::string largeSource() {
  std::string text = "XMLB large {\n";
  std::minstd_rand random(7);
  std::vector<int> open;  // one entry per group not yet closed
  std::size_t unique = 0;
  while (text.size() < (std::size_t{40} << 20)) {
    const std::string indent(3 * (open.size() + 1), ' ');
    const auto roll = random() % 10;
    if (roll < 6 || open.size() >= 6) {
      const std::string key = "key" + std::to_string(random() % 50);
      const std::string value = random() % 8 == 0 ? "once" + std::to_string(unique++)
                                                  : "value " + std::to_string(random() % 300);
      text += indent + key + " = " + value + " ;\n";
    } else if (roll < 8 || open.empty()) {
      text += indent + "group" + std::to_string(random() % 20) + " {\n";
      open.push_back(0);
    } else {
      text += std::string(3 * open.size(), ' ') + "}\n\n";
      open.pop_back();
    }
  }
  while (!open.empty()) {
    text += std::string(3 * open.size(), ' ') + "}\n\n";
    open.pop_back();
  }
  return text + "}\n";
}

TEST(LargeText, ProgramsWriteWhatTheLibraryWritesAndTheTextCompilesBackTheSame) {
  Workspace space;
  const std::string text = largeSource();
  space.write("large.txt", text);
  const testing::ProgramRun compiled =
      runProgram(VELL_TWOWAY_PROGRAM, {"-c", space.file("large.txt"), space.file("large.bin")});
  ASSERT_TRUE(compiled.exited && compiled.status == 0) << tail(compiled.output);
  const std::string binary = readFileBytes(space.file("large.bin"));
  const Result<std::string> inMemory = compile(text);
  ASSERT_TRUE(inMemory) << inMemory.fault().message();
  EXPECT_TRUE(binary == *inMemory) << "the program's file differs from the library's";

  // The decompiled text is laid out anew (CR LF line ends, parents'
  // attributes before their children), so it is compared with the stages'
  // text and compiled once more.
  const testing::ProgramRun decompiled =
      runProgram(VELL_TWOWAY_PROGRAM, {space.file("large.bin"), space.file("back.txt")});
  ASSERT_TRUE(decompiled.exited && decompiled.status == 0) << tail(decompiled.output);
  const std::string back = readFileBytes(space.file("back.txt"));
  const Result<std::string> backInMemory = decompile(binary);
  ASSERT_TRUE(backInMemory) << backInMemory.fault().message();
  EXPECT_TRUE(back == *backInMemory) << "the program's text differs from the library's";
  const testing::ProgramRun recompiled =
      runProgram(VELL_TWOWAY_PROGRAM, {"-c", space.file("back.txt"), space.file("again.bin")});
  ASSERT_TRUE(recompiled.exited && recompiled.status == 0) << tail(recompiled.output);
  EXPECT_TRUE(readFileBytes(space.file("again.bin")) == binary)
      << "the decompiled text compiles to another file";
}

}  // namespace
}  // namespace vell

// The address and thread checkers reserve far more address space than a
// limited child gets.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELL_UNDER_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELL_UNDER_ADDRESS_CHECKS 1
#endif
#endif

namespace vell {
namespace {

// A text of six million distinct strings takes far more memory to compile
// than the 160 MiB the child is allowed, though the text itself is two
// fifths of that. The run must end with its message, status 0 and an
// empty output, not with an abort.
TEST(OutOfMemory, EndsWithAMessageAndAnEmptyOutput) {
#if defined(VELL_UNDER_ADDRESS_CHECKS)
  GTEST_SKIP() << "the address checker needs more address space than the limit allows";
#else
  Workspace space;
  std::string text = "XMLB r {\n";
  for (int i = 0; text.size() < (std::size_t{64} << 20); ++i) {
    text += "k" + std::to_string(i) + " = v" + std::to_string(i) + " ;\n";
  }
  space.write("distinct.txt", text + "}\n");
  space.write("out.bin", "old contents");
  const testing::ProgramRun run =
      runProgram("/bin/sh", {"-c", "ulimit -v 163840 && exec \"$0\" \"$@\"", VELL_TWOWAY_PROGRAM,
                             "-c", space.file("distinct.txt"), space.file("out.bin")});
  ASSERT_TRUE(run.exited) << tail(run.output);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(endsWith(run.output,
                       "\nError: Not enough memory to convert the "
                       "input file\n\nPress a key to quit"))
      << tail(run.output);
  EXPECT_EQ(fs::file_size(space.file("out.bin")), 0u);
#endif
}

}  // namespace
}  // namespace vell
