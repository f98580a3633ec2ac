// The manual page's synopsis and the bash, zsh and fish completions hold
// exactly the commands and options of `vell`'s command table; bash completes
// file names with spaces and the values of --format= and --output=.

#include "command_table.hpp"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vell::tool {
namespace {

namespace fs = std::filesystem;

// Holds the manual page and the shell completions to the command table, which serves as the
// reference throughout. The manual page and the zsh file are read as text and picked apart with
// string searches and regular expressions. The bash and fish files are loaded by the real shells,
// which are asked what they would offer in a folder of prepared file names. Most answers become
// sets before they are compared, so order does not count there, whereas the synopsis must follow
// the table's order.
const fs::path kShareDir = VELL_TOOL_SHARE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened leaves the stream failed but not at its end, so it is reported
  // here; the caller then goes on with an empty string.
  EXPECT_TRUE(in.good() || in.eof()) << path;
  return text.str();
}

// Makes one sh word of any text. Nothing is special between single quotes except the quote itself,
// which is closed, escaped and opened again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The lines `command` writes on standard output, run by sh in `directory`.
std::vector<std::string> outputLines(const std::string& command, const fs::path& directory) {
  // With "&&" a failed cd stops the command from running in the wrong folder, and the non-zero
  // status is caught at pclose.
  const std::string line = "cd " + quoted(directory.string()) + " && " + command;
  FILE* pipe = popen(line.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << line;
  // EXPECT_NE does not end the function, and fread must not be given a null stream.
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  // pclose waits for the shell and returns its wait status, which is 0 only for a normal end with
  // exit code 0.
  EXPECT_EQ(pclose(pipe), 0) << line;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part);) lines.push_back(part);
  return lines;
}

// Drops order and repeats, so a word offered twice counts once.
std::set<std::string> asSet(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

// A long option that takes a value is spelled with a final "=", as bash offers it; the fish test
// strips that sign.
std::set<std::string> tableSpellings(const CommandEntry& command) {
  return asSet(offeredSpellings(command));
}

std::set<std::string> commandNames() {
  std::set<std::string> names;
  for (const CommandEntry& command : commandTable()) names.emplace(command.name);
  return names;
}

// A folder of its own for each test, holding the names completion finds.
class ShellFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell's status is non-zero when either program is not found.
    if (std::system("command -v bash >/dev/null && command -v fish >/dev/null") != 0) {
      // Returns from SetUp at once, so dir_ stays empty; TearDown still runs and tests for that.
      GTEST_SKIP() << "bash and fish are needed to ask them";
    }
    // The process id and test name keep tests running at the same time apart. A parameterised
    // test's name contains a "/", as in Words/EveryFile, so the path can be two levels deep and
    // needs create_directories.
    dir_ = fs::temp_directory_path() /
           ("vell_command_table_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // One name with a space, one that looks like an option and one plain: the completion cases
    // below expect these exact names.
    for (const char* name : {"my file.txt", "-dash.txt", "other.txtb"}) {
      std::ofstream(dir_ / name) << "x {\n}\n";
    }
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // What bash's _vell puts in COMPREPLY for `words`, the last being the one
  // completed; one reply a line.
  std::vector<std::string> bashReplies(const std::vector<std::string>& words) const {
    // Sets by hand the variables bash fills during completion. "_" becomes $0 and the script's
    // path $1; after the shift only the words remain. For vell, compile, my there are three, so
    // COMP_CWORD is 2, the index of the last.
    std::string command =
        "bash --norc -c 'source \"$1\"; shift; COMP_WORDS=(\"$@\"); "
        "COMP_CWORD=$(($# - 1)); _vell; printf \"%s\\n\" \"${COMPREPLY[@]}\"' _ " +
        quoted((kShareDir / "vell.bash").string());
    // Quoting keeps an empty last word as an argument of its own; unquoted it would vanish and the
    // word before it would be completed.
    for (const std::string& word : words) command += " " + quoted(word);
    std::vector<std::string> lines = outputLines(command, dir_);
    // With an empty COMPREPLY printf still prints one blank line, which is not a reply.
    std::erase(lines, std::string());
    return lines;
  }

  // What fish offers for `line`, without the descriptions and the files of
  // the folder.
  std::set<std::string> fishOffers(const std::string& line) const {
    const std::string script =
        "source " + quoted((kShareDir / "vell.fish").string()) + "; complete -C " + quoted(line);
    // The line is quoted for fish inside the script, and the script is quoted again for sh when it
    // is run below.
    std::set<std::string> offers;
    for (const std::string& offer : outputLines("fish --no-config -c " + quoted(script), dir_)) {
      // fish puts a tab between an offer and its description. Without a tab, find gives npos and
      // substr keeps the whole line.
      const std::string word = offer.substr(0, offer.find('\t'));
      if (!fs::exists(dir_ / word)) offers.insert(word);
    }
    return offers;
  }

  fs::path dir_;
};

// The page as man shows it, roughly: each request's words, the bold and
// italic alternations run together, escapes undone.
std::string roffLine(const std::string& line) {
  std::vector<std::string> words;
  std::string request;
  std::size_t at = 0;
  if (!line.empty() && line[0] == '.') {
    at = line.find(' ');
    // For ".BR vell" the request is "BR" and reading goes on after the space; for ".TP" there is
    // no space, so no words are left.
    request = line.substr(1, at == std::string::npos ? std::string::npos : at - 1);
    at = at == std::string::npos ? line.size() : at + 1;
  }
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const std::size_t end = line.find('"', at + 1);
      // If the closing quote is missing, the length wraps to a huge value and substr takes the
      // rest of the line.
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  // Two-letter requests such as .BR and .BI switch fonts from word to word without spaces: ".BI
  // \-\-output= NAME" gives --output=NAME. Plain text and one-letter requests keep a space between
  // words.
  const bool alternating = request.size() == 2;
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty() && !alternating) text += ' ';
    text += word;
  }
  text = std::regex_replace(text, std::regex(R"(\\f[RBIP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  // Replaced last, because a backslash made from \e could otherwise join a following "-" and be
  // taken for the escape \-.
  return std::regex_replace(text, std::regex(R"(\\e)"), "\\");
}

// One line of the synopsis a ".br" apart, as the page shows it.
std::vector<std::string> manSynopsis(const std::string& page) {
  const std::size_t start = page.find(".SH SYNOPSIS\n");
  // The search starts past this heading and ends at the next section. If there is none, the length
  // runs to the end of the page.
  const std::size_t end = page.find("\n.SH ", start + 1);
  std::istringstream in(page.substr(start, end - start));
  // Starts with one empty entry, so that lines.back() is valid before the first ".br".
  std::vector<std::string> lines(1);
  std::string line;
  std::getline(in, line);  // .SH SYNOPSIS
  while (std::getline(in, line)) {
    if (line == ".br") {
      lines.emplace_back();
      continue;
    }
    // Source lines between two ".br" requests are one shown line, joined by single spaces.
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += roffLine(line);
  }
  return lines;
}

TEST(CommandTable, ManualPageSynopsisIsTheTables) {
  std::vector<std::string> expected;
  for (const CommandEntry& command : commandTable()) {
    const std::string options = synopsis(command);
    // A command without options gets no trailing space, which the exact comparison would reject.
    expected.push_back("vell " + std::string(command.name) +
                       (options.empty() ? "" : " " + options));
  }
  expected.emplace_back("vell --help | --version");
  EXPECT_EQ(manSynopsis(readFile(kShareDir / "vell.1.in")), expected);
}

// Every spelling of every option is described under OPTIONS.
TEST(CommandTable, ManualPageDescribesEveryOption) {
  const std::string page = readFile(kShareDir / "vell.1.in");
  const std::size_t start = page.find(".SH OPTIONS\n");
  const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
  std::set<std::string> described;
  std::istringstream in(section);
  for (std::string line, previous; std::getline(in, line); previous = line) {
    // The line after .TP is the tag that names the options; the loop header updates previous even
    // when this skips a line.
    if (previous != ".TP") continue;
    std::istringstream words(roffLine(line));
    for (std::string word; words >> word;) {
      // Cuts off a value or a comma: "--output=NAME" becomes "--output" and "-o," becomes "-o".
      word = word.substr(0, word.find_first_of("=,"));
      described.insert(word);
    }
  }
  for (const CommandEntry& command : commandTable()) {
    for (const OptionId id : command.options) {
      const OptionEntry& option = optionEntry(id);
      EXPECT_TRUE(described.count(std::string(option.longName))) << option.longName;
      // 0 means the option has no short form. A short name is stored as a bare character, while a
      // long one carries its dashes.
      if (option.shortName != 0) {
        EXPECT_TRUE(described.count(std::string("-") + option.shortName)) << option.longName;
      }
    }
  }
}

TEST_F(ShellFiles, BashOffersTheTablesCommandsAndOptions) {
  std::set<std::string> topLevel = commandNames();
  topLevel.insert({"--help", "--version"});
  EXPECT_EQ(asSet(bashReplies({"vell", ""})), topLevel);
  EXPECT_EQ(asSet(bashReplies({"vell", "help", ""})), commandNames());
  for (const CommandEntry& command : commandTable()) {
    if (command.name == "help") continue;  // its word is a COMMAND, above
    EXPECT_EQ(asSet(bashReplies({"vell", std::string(command.name), "-"})), tableSpellings(command))
        << command.name;
  }
}

TEST_F(ShellFiles, ZshOffersTheTablesCommandsAndOptions) {
  const std::string file = readFile(kShareDir / "_vell");
  std::set<std::string> commands;
  // The file is matched by its layout: a two-space indent before each 'name: entry and before each
  // one-line name) options=(...) ;; branch. Reformatting it can break this test although zsh would
  // behave the same.
  const std::regex commandEntry(R"(^  '([a-z]+):)");
  const std::regex optionsLine(R"(^  ([a-z]+)\) options=\((.*)\) ;;$)");
  // Keeps a final "=" but leaves out the "+" before the bracket, so an entry starting '-o+[ is
  // read as -o.
  const std::regex optionEntry(R"('(-[-a-z]+=?)\+?\[)");
  std::istringstream in(file);
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, commandEntry)) commands.insert(match[1]);
    if (!std::regex_match(line, match, optionsLine)) continue;
    const std::string name = match[1];
    const std::string list = match[2];
    std::set<std::string> offered{"--help"};  // on the _arguments line, for all
    for (auto it = std::sregex_iterator(list.begin(), list.end(), optionEntry);
         it != std::sregex_iterator(); ++it) {
      offered.insert((*it)[1]);
    }
    const CommandEntry* command = findCommand(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(offered, tableSpellings(*command)) << name;
    seen.insert(name);
  }
  // Confirms the --help that the loop took for granted for each command.
  EXPECT_NE(file.find("'--help[this command"), std::string::npos);
  EXPECT_EQ(commands, commandNames());
  std::set<std::string> withOptions = commandNames();
  withOptions.erase("help");
  // The loop checks only the branches it finds, so this is what notices a command whose options
  // line is absent. help takes a COMMAND, not options, and has no such line.
  EXPECT_EQ(seen, withOptions);
}

TEST_F(ShellFiles, FishOffersTheTablesCommandsAndOptions) {
  // The trailing space asks for a new word after vell. Only the presence of each command is
  // required here, while the option lists below must match exactly.
  const std::set<std::string> commands = fishOffers("vell ");
  for (const std::string& name : commandNames()) EXPECT_TRUE(commands.count(name)) << name;
  EXPECT_EQ(fishOffers("vell -"), (std::set<std::string>{"--help", "--version"}));
  for (const CommandEntry& command : commandTable()) {
    if (command.name == "help") continue;
    std::set<std::string> expected;
    for (std::string spelling : offeredSpellings(command)) {
      // fish offers a value option without its "=", so --output= in the table is expected as
      // --output.
      if (spelling.ends_with('=')) spelling.pop_back();
      expected.insert(spelling);
    }
    EXPECT_EQ(fishOffers("vell " + std::string(command.name) + " -"), expected) << command.name;
  }
  EXPECT_EQ(fishOffers("vell check --format="),
            (std::set<std::string>{"--format=json", "--format=plain"}));
}

struct BashCase {
  std::string name;
  std::vector<std::string> words;
  // Must be written in sorted order, since the test sorts only the replies it receives.
  std::vector<std::string> replies;
};
void PrintTo(const BashCase& c, std::ostream* os) { *os << c.name; }
// Gives each case its readable name in the test list; GoogleTest accepts only letters, digits and
// underscores there, and no name twice.
struct ByCaseName {
  std::string operator()(const ::testing::TestParamInfo<BashCase>& tested) const {
    return tested.param.name;
  }
};

class BashCompletes : public ShellFiles, public ::testing::WithParamInterface<BashCase> {};

TEST_P(BashCompletes, Words) {
  std::vector<std::string> replies = bashReplies(GetParam().words);
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies, GetParam().replies);
}

// bash usually splits a word at "=", so a value can arrive as --format, =, j or as the single word
// --format=j. Split, the reply is the bare value json; unsplit, it must repeat the option, as in
// --format=json, because it replaces the whole word.
INSTANTIATE_TEST_SUITE_P(
    Table, BashCompletes,
    ::testing::Values(
        BashCase{"FileNameWithASpace", {"vell", "compile", "my"}, {"my file.txt"}},
        BashCase{"EveryFile", {"vell", "dump", "o"}, {"other.txtb"}},
        BashCase{"OutputAfterDashO", {"vell", "compile", "-o", "my"}, {"my file.txt"}},
        BashCase{"OutputAfterEquals", {"vell", "fmt", "--output=my"}, {"--output=my file.txt"}},
        BashCase{"OutputAfterSplitEquals", {"vell", "fmt", "--output", "=", "my"}, {"my file.txt"}},
        BashCase{"LongOutputWaitsForItsValue", {"vell", "decompile", "--out"}, {"--output="}},
        BashCase{
            "FormatValues", {"vell", "check", "--format="}, {"--format=json", "--format=plain"}},
        BashCase{"FormatValueBegun", {"vell", "check", "--format=p"}, {"--format=plain"}},
        BashCase{
            "FormatAfterSplitEquals", {"vell", "check", "--format", "=", ""}, {"json", "plain"}},
        BashCase{"FormatAfterSplitEqualsBegun", {"vell", "check", "--format", "=", "j"}, {"json"}},
        BashCase{"FormatAtTheEqualsSign", {"vell", "check", "--format", "="}, {"json", "plain"}},
        BashCase{"FormatAsNextWord", {"vell", "check", "--format", ""}, {"json", "plain"}},
        BashCase{"OutputAsNextWord", {"vell", "decompile", "--output", "o"}, {"other.txtb"}},
        BashCase{"FilesAfterDoubleDash", {"vell", "fmt", "--", "-"}, {"-dash.txt"}}),
    ByCaseName{});

}  // namespace
}  // namespace vell::tool
