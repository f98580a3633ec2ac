// vell get: one group of the shipped example by its path, from the binary
// file and from the text source alike; a path or key that names nothing is
// status 1 with the step that failed.

#include "tool_runner.hpp"

namespace vell::tool_tests {
namespace {

// Runs `vell get` against two files that hold the same tree, one compiled and one as text, and
// requires the same answer from both. The fixture writes the pair before each test. The table test
// turns a row into a command line for either file and compares status, standard output and
// standard error in full. The second test puts a broken or absent file in their place, so that the
// fault of the file is reported and not the path that was asked for.
class Get : public ToolTest {
 protected:
  void SetUp() override {
    // Overriding replaces the base version, so it has to be called by hand, and before the writes,
    // which rely on the base fixture.
    ToolTest::SetUp();
    write("game.txt", exampleSource());
    write("game.txtb", compiledByVellcompiler(exampleSource()));
  }
};

// One row serves both files, so err is kept without the file name, which the loop puts in front.
// Options such as --json stand first in args and are moved ahead of FILE.
struct GetCase {
  std::vector<std::string> args;  // after "get" and FILE
  int status;
  std::string out;
  std::string err;  // after "FILE: "
};

TEST_F(Get, AGroupByItsPathFromTheBinaryFileAndTheTextSource) {
  // Shared by the rows for level/enemy[1] and level/enemy, so both of the groups they reach must
  // keep these attributes in the example.
  const std::string wolf = "name = wolf\nhealth = 40\ndamage = 6\n";
  // Each row spells out GetCase because a range for deduces the element type from the list, and
  // nested braces alone would give it none. In the JSON rows the final "\n" is an ordinary
  // literal, since a raw string would hold a backslash and an n.
  for (const GetCase& c : {
           GetCase{{"level/enemy[1]"}, 0, wolf, ""},
           GetCase{{"level/enemy"}, 0, wolf, ""},
           GetCase{{"level/enemy[2]", "name"}, 0, "bandit\n", ""},
           GetCase{{"window", "width"}, 0, "1280\n", ""},
           GetCase{{"--json", "window", "width"}, 0, "\"1280\"\n", ""},
           GetCase{{"--json", "audio/channel[1]"}, 0,
                   R"({"name":"channel","attributes":[["name","effects"],["volume","80"]],)"
                   R"("children":[]})"
                   "\n",
                   ""},
           GetCase{{"--json", "player"}, 0,
                   R"({"name":"player","attributes":[["name","Aria"],["class","ranger"]],)"
                   R"("children":[{"name":"stats","attributes":[["health","100"],["mana","40"],)"
                   R"(["speed","3"]],"children":[]},{"name":"item","attributes":[["name","bow"],)"
                   R"(["damage","12"]],"children":[]},{"name":"item","attributes":[["name",)"
                   R"("potion"],["count","3"]],"children":[]}]})"
                   "\n",
                   ""},
           GetCase{{"level/enemy[3]"}, 1, "",
                   "no group at level/enemy[3] (level has no child enemy[3]; name[n] is the "
                   "n-th child of that name, from 0, and level has 3 named enemy)\n"},
           GetCase{{"audio/channel[7]/x"}, 1, "",
                   "no group at audio/channel[7]/x (audio has no child channel[7]; name[n] is "
                   "the n-th child of that name, from 0, and audio has 2 named channel)\n"},
           // Paths start below the root: a first step that names it is pointed out.
           GetCase{{"game/window", "width"}, 1, "",
                   "no group at game/window (the root has no child game; paths start below "
                   "the root game: did you mean window?)\n"},
           GetCase{{"game/level/enemy[1]"}, 1, "",
                   "no group at game/level/enemy[1] (the root has no child game; paths start "
                   "below the root game: did you mean level/enemy[1]?)\n"},
           GetCase{{"game"}, 1, "",
                   "no group at game (the root has no child game; paths start below the root "
                   "game, which the empty path names)\n"},
           GetCase{{"game/dragon"}, 1, "",
                   "no group at game/dragon (the root has no child game; paths start below the "
                   "root game)\n"},
           // A slip of case or a letter or two: the nearest child's path.
           GetCase{{"Window"}, 1, "",
                   "no group at Window (the root has no child Window; did you mean window?)\n"},
           GetCase{{"level/enemi/x"}, 1, "",
                   "no group at level/enemi/x (level has no child enemi; did you mean "
                   "level/enemy[0]?)\n"},
           GetCase{{"player/stat"}, 1, "",
                   "no group at player/stat (player has no child stat; did you mean "
                   "player/stats?)\n"},
           GetCase{{"dragon/egg"}, 1, "",
                   "no group at dragon/egg (the root has no child dragon; name[n] is the n-th "
                   "child of that name, from 0)\n"},
           GetCase{{"window", "depth"}, 1, "", "the group at window has no attribute depth\n"},
           // The empty path is the root itself; "/" steps through two empty names.
           GetCase{{"", "version"}, 0, "3\n", ""},
           GetCase{{""}, 0, "title = Vell Quest\nversion = 3\n", ""},
           GetCase{{"/"}, 1, "",
                   "no group at / (the root has no child with an empty name; name[n] is the "
                   "n-th child of that name, from 0)\n"},
       }) {
    for (const char* file : {"game.txtb", "game.txt"}) {
      // The row {"--json", "window", "width"} becomes get --json game.txtb window width: the loop
      // below stops with at == 1, the first argument that does not begin with "--".
      std::vector<std::string> args{"get"};
      // Options first, then FILE and the rest.
      std::size_t at = 0;
      while (at < c.args.size() && c.args[at].rfind("--", 0) == 0) args.push_back(c.args[at++]);
      args.push_back(file);
      args.insert(args.end(), c.args.begin() + std::ptrdiff_t(at), c.args.end());
      // The inner brackets make a std::string first; file + ": " would add two pointers and not
      // compile. A row without a message stays empty, with no bare "game.txt: " expected.
      const std::string err = c.err.empty() ? "" : file + (": " + c.err);
      // args[2] exists for each row, as none has an empty args. It is the path in plain rows and
      // FILE in those with --json.
      EXPECT_TRUE(ended(vell(args), c.status, c.out, err)) << file << " " << args[2];
    }
  }
}

TEST_F(Get, FaultsOfTheFileAreReportedAsByTheOtherCommands) {
  write("cut.txtb", compiledByVellcompiler(exampleSource()).substr(0, 30));
  write("bad.txt", "XMLB game {\n   a {\n{\n}\n}\n}\n");
  const ProcessResult cut = vell({"get", "cut.txtb", "window"});
  EXPECT_EQ(cut.exitCode, 1);
  // rfind with position 0 can match at the start alone, which makes this a prefix test; what
  // follows on the line is left open.
  EXPECT_EQ(cut.err.rfind("cut.txtb: Error: Input file is damaged", 0), 0u) << cut.err;
  EXPECT_TRUE(ended(vell({"get", "bad.txt", "window"}), 1, "",
                    "bad.txt:3: Error: Check line 3 for indentation\n"));
  // The reason in brackets is the system's own words.
  const ProcessResult missing = vell({"get", "missing.txtb", "window"});
  // Status 3 is for a file that cannot be opened; the two above were opened and then refused,
  // which is 1.
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.out, "");
  const std::string opened = "missing.txtb: Error: Input file could not be opened (";
  EXPECT_EQ(missing.err.rfind(opened, 0), 0u) << missing.err;
  // Outside the emulator the wording is known, so the whole of standard error is compared, which
  // also rules out a second line.
  if (!e2e::underEmulator()) {
    EXPECT_EQ(missing.err, opened + "No such file or directory)\n");
  }
}

}  // namespace
}  // namespace vell::tool_tests
