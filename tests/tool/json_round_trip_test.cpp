// JSON through the real program: every binary file the project has goes out
// with `vell dump --json` and comes back with `vell compile --json` through a
// pipe, byte for byte where the compiler wrote it; what is written is read
// by jq; strings that are not UTF-8 travel as Base64.

#include <unistd.h>

#include <algorithm>

#include "file_contents.hpp"
#include "tool_runner.hpp"
#include "vell/vell.hpp"

namespace vell::tool_tests {
namespace {

namespace fs = std::filesystem;

using vell::testing::readFile;

// The corpora's binary files that decompile, and their text sources (and
// the fixtures and examples) compiled.
std::vector<std::pair<std::string, std::string>> projectBinaries() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* folder : {VELL_TOOL_CORPUS_DIR, VELL_TOOL_FIXTURE_DIR, VELL_TOOL_EXAMPLES_DIR}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = readFile(entry.path());
      const std::string ext = entry.path().extension().string();
      const std::string name = entry.path().parent_path().filename().string() + "/" +
                               entry.path().filename().string();
      if (ext == ".bin" && decompile(bytes, Reading::lenient)) {
        files.emplace_back(name, bytes);
      } else if (ext == ".txt") {
        if (Result<std::string> binary = compile(bytes)) files.emplace_back(name + "b", *binary);
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool jqAvailable() { return access("/usr/bin/jq", X_OK) == 0; }

// How deep the JSON nests its arrays and objects: two levels per group.
int nesting(std::string_view json) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') ++i;
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// jq 1.6 refuses a document nested deeper than this (a tree more than 127
// groups deep); the README says so.
constexpr int kJqDeepest = 256;

TEST_F(ToolTest, EveryProjectFileMakesTheRoundTripThroughJson) {
  // Some two hundred runs: the Windows build takes the shorter JSON tests
  // below under the emulator, which read and write the same way.
  VELL_SKIP_UNDER_EMULATOR();
  const auto files = projectBinaries();
  ASSERT_GT(files.size(), 30u);
  for (const auto& [name, binary] : files) {
    SCOPED_TRACE(name);
    write("in.txtb", binary);
    // Some of the files are damaged on purpose: read as the programs read.
    const ProcessResult dumped = vell({"dump", "--json", "--lenient", "in.txtb"});
    ASSERT_TRUE(ended(dumped, 0, dumped.out, ""));
    const ProcessResult back = vell({"compile", "--json", "-o", "-", "-"}, dumped.out);
    ASSERT_TRUE(ended(back, 0, back.out, ""));
    // The file the compiler writes for the same tree is the input itself
    // when the compiler wrote it; any other file keeps its tree, also one
    // whose names the text form cannot hold.
    const Result<std::string> canonical = compile(*decompile(binary, Reading::lenient));
    if (canonical && *canonical == binary) {
      EXPECT_TRUE(e2e::sameBytes(back.out, binary));
    } else {
      write("back.txtb", back.out);
      EXPECT_TRUE(ended(vell({"dump", "--json", "back.txtb"}), 0, dumped.out, ""));
    }
    if (jqAvailable() && !e2e::underEmulator() && nesting(dumped.out) <= kJqDeepest) {
      const ProcessResult jq = e2e::runFile("/usr/bin/jq", dir(), {"-c", "."}, dumped.out);
      EXPECT_TRUE(jq.exited && jq.exitCode == 0) << jq.err;
      EXPECT_EQ(jq.out, dumped.out);  // jq's compact form is the form written
    }
  }
}

TEST_F(ToolTest, StringsThatAreNotUtf8TravelAsBase64) {
  const std::string text = "XMLB \xFF\xFE {\r\nk\x80 = plain ;\r\n   \xC3\xA9t\xC3\xA9 {\r\n   a = "
                           "\xED\xA0\x80 ;\r\n   }\r\n\r\n}\r\n";
  const std::string binary = *compile(text);
  write("odd.txtb", binary);
  const ProcessResult dumped = vell({"dump", "--json", "odd.txtb"});
  EXPECT_TRUE(ended(dumped, 0,
                    R"({"name":{"base64":"//4="},"attributes":[[{"base64":"a4A="},"plain"]],)"
                    R"("children":[{"name":"été","attributes":[["a",{"base64":"7aCA"}]],)"
                    R"("children":[]}]})"
                    "\n",
                    ""));
}

TEST_F(ToolTest, JsonOfSeveralFilesIsOneLineEachAndCompilesByName) {
  write("a.txtb", compiledByVellcompiler(exampleSource()));
  write("b.txtb", compiledByVellcompiler(byteValuesSource()));
  const ProcessResult a = vell({"dump", "--json", "a.txtb"});
  const ProcessResult b = vell({"dump", "--json", "b.txtb"});
  EXPECT_TRUE(ended(vell({"dump", "--json", "a.txtb", "b.txtb"}), 0, a.out + b.out, ""));
  // The spellings that name the form: the same as --json.
  EXPECT_TRUE(ended(vell({"dump", "--to-json", "a.txtb"}), 0, a.out, ""));
  // FILE.json compiles to FILE.
  fs::create_directory(at("out"));
  write("out/a.txtb.json", a.out);
  write("out/b.txtb.json", b.out);
  ASSERT_TRUE(ended(vell({"compile", "--json", "out/a.txtb.json"}), 0, "", ""));
  ASSERT_TRUE(ended(vell({"compile", "--from-json", "out/b.txtb.json"}), 0, "", ""));
  EXPECT_TRUE(e2e::sameBytes(read("out/a.txtb"), read("a.txtb")));
  EXPECT_TRUE(e2e::sameBytes(read("out/b.txtb"), read("b.txtb")));
}

// A binary file's name is what FILE.json compiles to: FILE when that is one
// already, else FILE's binary name, never a name without an ending.
TEST_F(ToolTest, JsonCompilesToABinaryFilesName) {
  write("a.txtb", compiledByVellcompiler(exampleSource()));
  const ProcessResult json = vell({"dump", "--to-json", "a.txtb"});
  ASSERT_TRUE(ended(json, 0, json.out, ""));
  const std::vector<std::pair<std::string, std::string>> names{{"c.json", "c.txtb"},
                                                               {"x.txt.json", "x.txtb"},
                                                               {"y.txtb.json", "y.txtb"},
                                                               {"z.datb.json", "z.datb"},
                                                               {".hidden.json", ".hidden.txtb"},
                                                               {"sub.d/e.json", "sub.d/e.txtb"}};
  fs::create_directory(at("sub.d"));
  for (const auto& [input, output] : names) {
    write(input, json.out);
    EXPECT_TRUE(ended(vell({"compile", "--from-json", input}), 0, "", "")) << input;
    EXPECT_TRUE(exists(output) && e2e::sameBytes(read(output), read("a.txtb"))) << input;
  }
  EXPECT_FALSE(exists("c"));
  EXPECT_FALSE(exists("x.txt"));
}

}  // namespace
}  // namespace vell::tool_tests
