// `vell` on a text nested far deeper than its indentation shows (its
// warnings a fixed multiple of its size; fmt refuses it, leaving the file as
// it is), on file names and paths holding line ends (shown escaped, one
// message a line), and on a group whose name is empty (reached by "[0]").

#include <nlohmann/json.hpp>

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

class DeepAndNamed : public ToolTest {};

std::string unindented(std::size_t depth) {
  std::string text = "XMLB r {\n";
  for (std::size_t i = 0; i < depth; ++i) text += "g {\n";
  for (std::size_t i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

TEST_F(DeepAndNamed, ADeepTextsWarningsAreAFixedMultipleOfItAndFmtRefusesIt) {
  constexpr std::size_t kDepth = 30000;
  const std::string text = unindented(kDepth);
  write("deep.txt", text);

  const ProcessResult plain = vell({"check", "deep.txt"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_LT(plain.err.size(), 40 * text.size());
  EXPECT_NE(
      plain.err.find("deep.txt:30001:1: warning: not indented where this level takes 90000: "
                     "compiling stops at this line; write \"g {\" indented 3 x 30000 spaces\n"),
      std::string::npos);

  const ProcessResult json = vell({"check", "--format=json", "deep.txt"});
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_LT(json.out.size(), 60 * text.size());
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = json.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const nlohmann::json line = nlohmann::json::parse(json.out.substr(start, end - start));
    ++lines;
    if (line["line"] == 2) EXPECT_EQ(line["replacement"], "   g {");
    if (line["line"] == kDepth + 1) {
      EXPECT_EQ(line["replacement"], (nlohmann::json{{"indent", 3 * kDepth}, {"text", "g {"}}));
    }
  }
  EXPECT_EQ(lines, kDepth);  // the warnings and the fault at line 3

  EXPECT_TRUE(ended(vell({"fmt", "deep.txt"}), 1, "",
                    "deep.txt:103: Error: Check line 103 for indentation (formatting would indent "
                    "it 3 x 102 spaces, more than 300 beyond the line's own length: the text "
                    "nests far deeper than its indentation shows)\n"));
  EXPECT_EQ(read("deep.txt"), text);
}

TEST_F(DeepAndNamed, LineEndsInNamesArePrintedEscaped) {
  VELL_SKIP_UNDER_EMULATOR();  // Windows file names hold no line end
  write("a\nb.txt", "XMLB r {\n  music {\n   }\n}\n");
  write("game.txtb", compiledByVellcompiler(exampleSource()));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"check", "a\nb.txt"},
       "a\\nb.txt:2:1: warning: indented 2 spaces where this level takes 3: the name is read as "
       "\"usic\"; write \"   music {\"\n"},
      {{"compile", "no\r\nsuch.txt"},
       "no\\r\\nsuch.txt: Error: Input file could not be opened (No such file or directory)\n"},
      {{"get", "game.txtb", "win\ndow"},
       "game.txtb: no group at win\\ndow (the root has no child win\\ndow; did you mean "
       "window?)\n"},
      {{"get", "game.txtb", "window", "wid\x1bth"},
       "game.txtb: the group at window has no attribute wid\\x1bth\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = vell(c.args);
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(DeepAndNamed, IndexZeroNamesTheFirstChildWithAnEmptyName) {
  // An empty name is written as the indentation and " {"; "   {" (no space
  // before the brace) is read as the name "{", as the programs read it.
  write("empty.txt", "XMLB r {\n    {\n   a = 1 ;\n   }\n    {\n   a = 2 ;\n   }\n}\n");
  write("brace.txt", "XMLB r {\n   {\n   }\n}\n");
  const std::string rest = "; name[n] is the n-th child of that name, from 0)\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"empty.txt", "[0]"}, 0, "a = 1\n", ""},
      {{"empty.txt", "[1]", "a"}, 0, "2\n", ""},
      {{"empty.txt", "[2]"},
       1,
       "",
       "empty.txt: no group at [2] (the root has no child [2] with an empty name; name[n] is "
       "the n-th child of that name, from 0, and the root has 2 with an empty name)\n"},
      {{"brace.txt", "[0]"},
       1,
       "",
       "brace.txt: no group at [0] (the root has no child with an empty name" + rest},
      {{"brace.txt", "{"}, 0, "", ""},
      {{"brace.txt", "x[0]"},
       1,
       "",
       "brace.txt: no group at x[0] (the root has no child x[0]" + rest},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"get"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_TRUE(ended(vell(args), c.status, c.out, c.err)) << c.args[1];
  }
}

}  // namespace
}  // namespace vell::tool_tests
