// Every command through a file and through a pipe gives the bytes the
// programs give: compiling matches Vellcompiler's binary file, decompiling
// and dumping match its text source, and checking writes nothing at all.

#include <set>
#include <tuple>

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

using e2e::sameBytes;

struct Source {
  std::string name;
  std::string (*text)();
};
void PrintTo(const Source& c, std::ostream* os) { *os << c.name; }

enum class Form { text, binary };

// One way of running a command. The input is either the file `inputFile`
// holding the source in `inputForm`, or (when `inputFile` is empty) the
// source piped to standard input.
struct Way {
  std::string name;
  std::vector<std::string> args;
  Form inputForm;
  std::string inputFile;
  std::optional<Form> standardOutput;  // what standard output carries, if anything
  std::string outputFile;              // the file written, if any
  std::optional<Form> outputForm;
};
void PrintTo(const Way& c, std::ostream* os) { *os << c.name; }

const Way kWays[] = {
    {"CompileFile", {"compile", "src.txt"}, Form::text, "src.txt", {}, "src.txtb", Form::binary},
    {"CompileFileNamedOutput",
     {"compile", "-o", "out.bin", "src.txt"},
     Form::text,
     "src.txt",
     {},
     "out.bin",
     Form::binary},
    {"CompileFileToStandardOutput",
     {"compile", "-o", "-", "src.txt"},
     Form::text,
     "src.txt",
     Form::binary,
     "",
     {}},
    {"CompilePipe", {"compile", "-"}, Form::text, "", Form::binary, "", {}},
    {"CompilePipeNamedOutput",
     {"compile", "-o", "out.bin", "-"},
     Form::text,
     "",
     {},
     "out.bin",
     Form::binary},
    {"DecompileFile",
     {"decompile", "src.binb"},
     Form::binary,
     "src.binb",
     {},
     "src.bin",
     Form::text},
    {"DecompileFileNamedOutput",
     {"decompile", "-o", "out.txt", "src.binb"},
     Form::binary,
     "src.binb",
     {},
     "out.txt",
     Form::text},
    {"DecompilePipe", {"decompile", "-"}, Form::binary, "", Form::text, "", {}},
    {"DecompilePipeNamedOutput",
     {"decompile", "-o", "out.txt", "-"},
     Form::binary,
     "",
     {},
     "out.txt",
     Form::text},
    {"DumpFile", {"dump", "src.binb"}, Form::binary, "src.binb", Form::text, "", {}},
    {"DumpPipe", {"dump", "-"}, Form::binary, "", Form::text, "", {}},
    {"CheckTextFile", {"check", "src.txt"}, Form::text, "src.txt", {}, "", {}},
    {"CheckTextPipe", {"check", "-"}, Form::text, "", {}, "", {}},
    {"CheckBinaryFile", {"check", "src.binb"}, Form::binary, "src.binb", {}, "", {}},
    {"CheckBinaryPipe", {"check", "-"}, Form::binary, "", {}, "", {}},
};

const Source kSources[] = {{"Example", &exampleSource}, {"ByteValues", &byteValuesSource}};

class Conversion : public ToolTest, public ::testing::WithParamInterface<std::tuple<Source, Way>> {
 protected:
  // The source in each form, as the programs have it.
  std::string bytesIn(Form form) const {
    const std::string text = std::get<0>(GetParam()).text();
    return form == Form::text ? text : compiledByVellcompiler(text);
  }
  std::string expectedOutput(Form form) const {
    const std::string text = std::get<0>(GetParam()).text();
    const std::string binary = compiledByVellcompiler(text);
    return form == Form::binary ? binary : decompiledByVellcompiler(binary);
  }
};

TEST_P(Conversion, GivesTheProgramsBytes) {
  const Way& way = std::get<1>(GetParam());
  const std::string input = bytesIn(way.inputForm);
  std::set<std::string> files;
  std::optional<std::string> piped;
  if (way.inputFile.empty()) {
    piped = input;
  } else {
    write(way.inputFile, input);
    files.insert(way.inputFile);
  }
  if (!way.outputFile.empty()) files.insert(way.outputFile);

  const ProcessResult result = vell(way.args, piped);

  const std::string out = way.standardOutput ? expectedOutput(*way.standardOutput) : "";
  EXPECT_TRUE(ended(result, 0, out, ""));
  // Nothing else is left behind: no temporary file, no second output.
  EXPECT_EQ(listing(), files);
  if (!way.outputFile.empty() && exists(way.outputFile)) {
    EXPECT_TRUE(sameBytes(read(way.outputFile), expectedOutput(*way.outputForm)));
  }
  if (!way.inputFile.empty()) {
    EXPECT_TRUE(sameBytes(read(way.inputFile), input));
  }
}

std::string conversionName(const ::testing::TestParamInfo<std::tuple<Source, Way>>& info) {
  return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Commands, Conversion,
                         ::testing::Combine(::testing::ValuesIn(kSources),
                                            ::testing::ValuesIn(kWays)),
                         conversionName);

// The sources above are only a fair test of standard input and output if
// their binary files hold the bytes a text-mode stream would change.
TEST(ConversionSources, BinaryHoldsBytesThatTextModeWouldChange) {
  const std::string binary = compiledByVellcompiler(byteValuesSource());
  EXPECT_NE(binary.find('\x1A'), std::string::npos);
  EXPECT_NE(binary.find('\n'), std::string::npos);
}

TEST_F(ToolTest, ExampleRoundTripsByteExactThroughFileAndPipe) {
  write("config.txt", exampleSource());
  ASSERT_TRUE(ended(vell({"compile", "config.txt"}), 0, "", ""));
  const ProcessResult back = vell({"decompile", "-"}, read("config.txtb"));
  EXPECT_TRUE(ended(back, 0, exampleSource(), ""));
  // And the other way: compiled through a pipe, decompiled to a file.
  const ProcessResult piped = vell({"compile", "-"}, exampleSource());
  ASSERT_TRUE(ended(piped, 0, read("config.txtb"), ""));
  write("piped.binb", piped.out);
  ASSERT_TRUE(ended(vell({"decompile", "piped.binb"}), 0, "", ""));
  EXPECT_TRUE(sameBytes(read("piped.bin"), exampleSource()));
}

TEST_F(ToolTest, DumpWritesEachFilesTextInTurn) {
  const std::string first = compiledByVellcompiler(exampleSource());
  const std::string second = compiledByVellcompiler(byteValuesSource());
  write("a.binb", first);
  write("b.binb", second);
  // Each text after a line with its FILE's name; one FILE has no such line.
  EXPECT_TRUE(ended(vell({"dump", "b.binb", "a.binb", "b.binb"}), 0,
                    "b.binb\r\n" + decompiledByVellcompiler(second) + "a.binb\r\n" +
                        decompiledByVellcompiler(first) + "b.binb\r\n" +
                        decompiledByVellcompiler(second),
                    ""));
  EXPECT_TRUE(ended(vell({"dump", "a.binb"}), 0, decompiledByVellcompiler(first), ""));
  EXPECT_EQ(listing(), (std::set<std::string>{"a.binb", "b.binb"}));
}

}  // namespace
}  // namespace vell::tool_tests
