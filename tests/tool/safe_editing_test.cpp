// Safe editing through `vell`: check warns about every slip of hand editing
// exactly as vell::lint does, --strict makes warnings a data fault, fmt mends
// the slips as vell::format does, and a binary file cut short is flagged.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "slips.hpp"
#include "tool_runner.hpp"
#include "vell/vell.hpp"

namespace vell::tool_tests {
namespace {

using testing::kSlips;
using testing::slipText;

// Zero-pads the index to two digits, so slip 3 becomes "slip03.txt". The tests call this again
// with the same index instead of storing names, so it must depend on nothing else.
std::string slipName(std::size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "slip%02zu.txt", i);
  return name;
}

// Runs lint in this process and lays its warnings out as file, line, column and message, one per
// line, which gives the standard error text expected from the tool. The text must be one for which
// lint returns a list, since the result is dereferenced directly.
std::string warningLines(const std::string& file, std::string_view text) {
  std::string lines;
  const Result<std::vector<Warning>> found = lint(text);
  for (const Warning& w : *found) {
    lines += file + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
             ": warning: " + w.message + "\n";
  }
  return lines;
}

// The file's identity on disk: a file replaced by a rename gets a new one.
ino_t inodeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

class SafeEditing : public ToolTest {};

// Checks all slips in a single run. The expected text is gathered in the order of the arguments,
// so the tool must report its files in that order too.
TEST_F(SafeEditing, CheckWarnsAboutEachSlipAsTheLibraryDoes) {
  std::vector<std::string> args{"check"};
  std::string err;
  bool faulty = false;
  for (std::size_t i = 0; i < std::size(kSlips); ++i) {
    const std::string text = slipText(kSlips[i].line, kSlips[i].opens);
    write(slipName(i), text);
    args.push_back(slipName(i));
    const Result<std::string> compiled = compile(text);
    // A warning on the line of a fault is left to the fault line.
    if (compiled) err += warningLines(slipName(i), text);
    // A fault contributes one line with a line number but no column, and one such file is enough
    // to turn the status of the whole run into 1.
    if (!compiled) {
      faulty = true;
      err += slipName(i) + ":" + std::to_string(compiled.fault().line()) + ": " +
             compiled.fault().message() + "\n";
    }
  }
  // Some slips are also faults ("volume =" ends in its "="): status 1 for them.
  EXPECT_TRUE(ended(vell(args), faulty ? 1 : 0, "", err));
  for (std::size_t i = 0; i < std::size(kSlips); ++i) {
    const bool named = err.find(slipName(i) + ":3:") != std::string::npos;
    EXPECT_EQ(named, kSlips[i].kind.has_value()) << kSlips[i].line;
  }
}

// Runs the same files through both forms, rebuilds the plain text from the JSON fields and
// compares the two as a whole, so a field that is missing, wrong or out of order shows up as a
// difference.
TEST_F(SafeEditing, CheckFormatJsonListsWhatThePlainFormSays) {
  // Slips of several kinds, a group left open, a binary file with a damaged offset.
  write("slips.txt", "XMLB game {\n  volume=80;\n   orc {\n   hp = 5\n   elf {\n   }\n}\n");
  write("clean.txt", "XMLB game {\n}\n");
  std::string binary = compile("XMLB r {\nk = v ;\n}\n").value();
  // Overwriting one byte keeps the file's length, so this is damage other than a file cut short.
  binary[binary.size() - 8] = 'x';  // the pool's first string starts elsewhere
  write("bent.txtb", binary);
  const std::vector<std::string> files{"slips.txt", "clean.txt", "bent.txtb"};
  std::vector<std::string> plainArgs{"check"}, jsonArgs{"check", "--format=json"};
  plainArgs.insert(plainArgs.end(), files.begin(), files.end());
  jsonArgs.insert(jsonArgs.end(), files.begin(), files.end());
  const ProcessResult plain = vell(plainArgs);
  const ProcessResult json = vell(jsonArgs);
  EXPECT_EQ(json.exitCode, plain.exitCode);
  // Plain findings go to standard error, while the JSON lines are read from standard output below.
  EXPECT_TRUE(plain.out.empty());
  // Each JSON line, written as the plain form writes it.
  std::string rebuilt;
  std::size_t replacements = 0;
  std::size_t at = 0;
  while (at < json.out.size()) {
    const std::size_t end = json.out.find('\n', at);
    // Must stop the test here: with no line end found, end + 1 would wrap round to 0 and the loop
    // would start again from the first line.
    ASSERT_NE(end, std::string::npos) << "a JSON line without its line end";
    const nlohmann::json line = nlohmann::json::parse(json.out.substr(at, end - at));
    at = end + 1;
    std::string text = line["file"].get<std::string>();
    // Line and column are null where a finding has none, and the plain form then leaves out the
    // number together with its colon.
    if (!line["line"].is_null()) text += ":" + std::to_string(line["line"].get<int>());
    if (!line["column"].is_null()) text += ":" + std::to_string(line["column"].get<int>());
    if (line["severity"] == "warning") {
      text += ": warning: ";
      // A warning without a line gives its byte position before the message, whereas a fault gives
      // it after the message, followed by any reason in parentheses.
      if (line["line"].is_null()) text += "byte " + std::to_string(line["position"].get<int>()) + ": ";
      text += line["message"].get<std::string>();
    } else {
      text += ": " + line["message"].get<std::string>();
      if (!line["position"].is_null()) text += " at byte " + std::to_string(line["position"].get<int>());
      if (!line["reason"].is_null()) text += " (" + line["reason"].get<std::string>() + ")";
    }
    if (!line["replacement"].is_null()) {
      ++replacements;
      // A proposed replacement must also be quoted in the message, so readers of the plain form
      // see the same proposal.
      EXPECT_NE(line["message"].get<std::string>().find(line["replacement"].get<std::string>()),
                std::string::npos);
    }
    rebuilt += text + "\n";
  }
  EXPECT_EQ(rebuilt, plain.err);
  // Makes sure the replacement check in the loop really ran, at least twice.
  EXPECT_GE(replacements, 2u);
  EXPECT_NE(plain.err.find("group `orc` opened on line 3 is never closed: add `   }` before line 5"),
            std::string::npos) << plain.err;
}

TEST_F(SafeEditing, FmtMendsEachSlipInPlaceAndLeavesTheOthersUntouched) {
  std::vector<std::string> args{"fmt"};
  std::vector<ino_t> before;
  for (std::size_t i = 0; i < std::size(kSlips); ++i) {
    write(slipName(i), slipText(kSlips[i].line, kSlips[i].opens));
    args.push_back(slipName(i));
    // Taken before fmt runs, since a rewritten file is recognised below by its changed inode.
    before.push_back(inodeOf(at(slipName(i))));
  }
  EXPECT_TRUE(ended(vell(args), 0, "", ""));
  for (std::size_t i = 0; i < std::size(kSlips); ++i) {
    const testing::Slip& slip = kSlips[i];
    EXPECT_EQ(read(slipName(i)), slipText(slip.formatted, slip.opens)) << slip.line;
    // A text that does not change is not rewritten.
    const bool rewritten = inodeOf(at(slipName(i))) != before[i];
    // Holds in both directions: a slip whose formatted form differs must give a new file, and one
    // that is already in form must keep its old file.
    EXPECT_EQ(rewritten, std::string(slip.line) != slip.formatted) << slip.line;
  }
}

// Follows one text through check, strict check, fmt and strict check again. The warnings are the
// same with and without --strict; only the status changes from 0 to 1.
TEST_F(SafeEditing, StrictMakesWarningsADataFault) {
  const std::string slipped = "XMLB game {\r\nvolume=80;\r\n}\r\n";
  write("game.txt", slipped);
  const std::string warning = warningLines("game.txt", slipped);
  // Without a warning the runs below would not show what --strict changes.
  ASSERT_FALSE(warning.empty());
  EXPECT_TRUE(ended(vell({"check", "game.txt"}), 0, "", warning));
  EXPECT_TRUE(ended(vell({"check", "--strict", "game.txt"}), 1, "", warning));
  // Formatted, it passes strictly; its binary holds what was meant.
  EXPECT_TRUE(ended(vell({"fmt", "game.txt"}), 0, "", ""));
  // The blanks around "=" and before ";" are added, while the CR LF line ends stay.
  EXPECT_EQ(read("game.txt"), "XMLB game {\r\nvolume = 80 ;\r\n}\r\n");
  EXPECT_TRUE(ended(vell({"check", "--strict", "game.txt"}), 0, "", ""));
  // Text from standard input is reported under the name <stdin>.
  EXPECT_TRUE(ended(vell({"check", "--strict", "-"}, slipped), 1, "",
                    warningLines("<stdin>", slipped)));
}

TEST_F(SafeEditing, FmtCheckNamesWhatWouldChangeAndWritesNothing) {
  write("slipped.txt", "XMLB g {\n  a {\n   }\n}\n");
  write("fine.txt", "XMLB g {\n   a {\n   }\n}\n");
  // Only the file indented by two blanks instead of three is named; the one already in form adds
  // no line, yet the status for both together is 1.
  EXPECT_TRUE(ended(vell({"fmt", "--check", "slipped.txt", "fine.txt"}), 1, "",
                    "slipped.txt: would be reformatted\n"));
  EXPECT_EQ(read("slipped.txt"), "XMLB g {\n  a {\n   }\n}\n");
  EXPECT_TRUE(ended(vell({"fmt", "--check", "fine.txt"}), 0, "", ""));
}

TEST_F(SafeEditing, FmtWritesStandardOutputOrANamedOutput) {
  const std::string slipped = "XMLB g {\nsize=1\n}\n";
  const std::string mended = "XMLB g {\nsize = 1 ;\n}\n";
  write("g.txt", slipped);
  EXPECT_TRUE(ended(vell({"fmt", "-o", "-", "g.txt"}), 0, mended, ""));
  // With standard input as the source and no -o, the result goes to standard output.
  EXPECT_TRUE(ended(vell({"fmt", "-"}, slipped), 0, mended, ""));
  EXPECT_TRUE(ended(vell({"fmt", "-o", "out.txt", "g.txt"}), 0, "", ""));
  EXPECT_EQ(read("out.txt"), mended);
  // With -o naming another output, the source keeps its slips.
  EXPECT_EQ(read("g.txt"), slipped);
}

TEST_F(SafeEditing, FmtLeavesATextWhoseBracketsDoNotBalance) {
  // The group "a" lacks its closing line: the fault names its opening line.
  const std::string unbalanced = "XMLB g {\n   a {\n  x=1\n   b {\n   }\n}\n";
  // Three groups open and two close. The line "x=1" is a slip fmt would otherwise mend, so finding
  // the file unchanged shows that nothing is mended in part.
  write("g.txt", unbalanced);
  const std::string fault =
      "g.txt:2: Error: Number of opening brackets does not match number of closing brackets\n";
  EXPECT_TRUE(ended(vell({"fmt", "g.txt"}), 1, "", fault));
  EXPECT_EQ(read("g.txt"), unbalanced);
  // The empty expected output shows that no partly formatted text gets out before the fault is
  // found.
  EXPECT_TRUE(ended(vell({"fmt", "-o", "-", "g.txt"}), 1, "", fault));
  EXPECT_TRUE(ended(vell({"compile", "g.txt"}), 1, "", fault));
  EXPECT_FALSE(exists("g.txtb"));
}

TEST_F(SafeEditing, FmtRefusesBinaryFilesAndUnusableCommandLines) {
  write("g.txtb", compiledByVellcompiler(exampleSource()));
  EXPECT_TRUE(ended(vell({"fmt", "g.txtb"}), 1, "",
                    "g.txtb: Error: Input file is a binary file, not a text source\n"));
  // In turn: --check together with an output, one named output for two inputs, --strict given to
  // fmt, and --check given to check. This test creates none of the named text files, so status 2
  // has to come from the command line itself.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"fmt", "--check", "-o", "x.txt", "g.txt"},
        std::vector<std::string>{"fmt", "-o", "x.txt", "a.txt", "b.txt"},
        std::vector<std::string>{"fmt", "--strict", "g.txt"},
        std::vector<std::string>{"check", "--check", "g.txt"}}) {
    const ProcessResult result = vell(args);
    EXPECT_EQ(result.exitCode, 2) << args[1];
  }
}

TEST_F(SafeEditing, CheckStrictFlagsABinaryFileCutAfterAnyZeroByte) {
  const std::string binary = compiledByVellcompiler(exampleSource());
  write("whole.txtb", binary);
  // The whole file passes strictly, so what is reported below comes from the cutting.
  EXPECT_TRUE(ended(vell({"check", "--strict", "whole.txtb"}), 0, "", ""));
  std::vector<std::string> args{"check", "--strict"};
  std::vector<std::string> cuts;
  // Stops before the last byte, because a cut after it would be the whole file again. A zero at
  // index 11 gives cut12.txtb, holding the first 12 bytes; each cut file thus ends in a zero byte.
  for (std::size_t i = 0; i + 1 < binary.size(); ++i) {
    if (binary[i] != '\0') continue;
    cuts.push_back("cut" + std::to_string(i + 1) + ".txtb");
    write(cuts.back(), binary.substr(0, i + 1));
    args.push_back(cuts.back());
  }
  const ProcessResult result = vell(args);
  EXPECT_EQ(result.exitCode, 1);
  // Status 1 would already follow from a single damaged file, so each cut must also be found by
  // name.
  for (const std::string& cut : cuts) {
    EXPECT_NE(result.err.find(cut + ":"), std::string::npos) << cut;
  }
  // A cut file is damaged: without --strict too, as decompiling refuses it,
  // with the first offset past the end as the fault.
  const std::string lastCut = cuts.back();
  // The cuts grow in length, so the last one is the longest and lacks the fewest bytes.
  const ProcessResult plain = vell({"check", lastCut});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find(lastCut + ": Error: Input file is damaged (offset past the end of the "
                                     "file: the file is cut short) at byte "),
            std::string::npos)
      << plain.err;
  const ProcessResult decompiled = vell({"decompile", "-o", "-", lastCut});
  EXPECT_EQ(decompiled.exitCode, 1);
  EXPECT_EQ(decompiled.out, "");
}

}  // namespace
}  // namespace vell::tool_tests
