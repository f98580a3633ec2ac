// Compiling a text from a file whose lines run to many megabytes: a long
// line that is ignored takes no memory of its own, one that is kept (a
// name, key or value, or the first line) is read again and taken whole, and
// either way the binary file and the faults are those of the text compiled
// in memory.

#include <gtest/gtest.h>

#include <string>

#include "heap_count.hpp"
#include "scratch_dir.hpp"
#include "vell/convert.hpp"
#include "vell/files.hpp"
#include "vell/stream.hpp"

namespace vell::platform_test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Past the most a reader holds of a line it may not keep, and past a piece.
constexpr std::size_t kLong = 6 * kMiB + 12345;

using LongLineTest = ScratchDir;

// The outcome of compiling the file named `path` through an InputFile, as
// the programs do: the binary file, or the fault's message.
std::string compiledFromFile(const std::string& path) {
  InputFile input;
  EXPECT_TRUE(input.open(path));
  std::string binary;
  StringSink sink(binary);
  if (const std::optional<Fault> fault = compile(input, sink)) return fault->message();
  return binary;
}

std::string compiledInMemory(const std::string& text) {
  const Result<std::string> binary = compile(text);
  return binary ? *binary : binary.fault().message();
}

TEST_F(LongLineTest, ALongLineGivesWhatTheTextInMemoryGives) {
  const std::string run(kLong, 'a');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"ignored", "XMLB r {\n" + run + "\n   g {\n   }\n}\n"},
      {"ignored, with carriage returns", "XMLB r {\n" + run + "\r\r\n}\n"},
      {"ignored, last, without a line feed", "XMLB r {\n}\n" + run},
      {"carriage returns alone, last", "XMLB r {\n}\n" + std::string(kLong, '\r')},
      {"a name", "XMLB r {\n   " + run + " {\n   }\n}\n"},
      {"a brace at its end", "XMLB r {\n" + run + "{\n}\n}\n"},
      {"a key and value", "XMLB r {\n   " + run + " = " + run + " ;\n}\n"},
      {"closing", "XMLB r {\n" + run + "}\n"},
      {"the first line", "XMLB " + run + " {\n}\n"},
      {"the first line, ignored", run + "\nXMLB r {\n}\n"},
      {"ended by 0x1A", "XMLB r {\n}\n" + run + "\x1a{ tail"},
      {"an attribute at depth 0", run + "=\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compiledFromFile(write("long.txt", c.text)), compiledInMemory(c.text)) << c.what;
  }
}

// The memory a compile takes for a text that is one long ignored line is
// what reading it in pieces takes, not the line's length.
TEST_F(LongLineTest, AnIgnoredLineTakesNoMemoryOfItsOwn) {
  VELL_SKIP_UNLESS_NEW_REPLACEABLE();
  const std::string text = "XMLB r {\n   k = v ;\n" + std::string(48 * kMiB, 'x') + "\n}\n";
  const std::string path = write("long.txt", text);
  const std::string expected = compiledInMemory("XMLB r {\n   k = v ;\n}\n");
  const std::size_t before = testing::heapCount.liveBytes;
  testing::heapCount.peakBytes = testing::heapCount.liveBytes;
  const std::string binary = compiledFromFile(path);
  const std::size_t peak = testing::heapCount.peakBytes - before;
  EXPECT_EQ(binary, expected);
  // The piece (1 MiB), the part of the line held before it is passed over
  // (at most 4 MiB, in a string that may have doubled) and a small tree.
  EXPECT_LE(peak, 16 * kMiB);
}

}  // namespace
}  // namespace vell::platform_test
