// Text read in text mode: carriage returns are dropped wherever they stand
// and a byte 0x1A ends the input. Text written in text mode stores every
// line feed as carriage return, line feed.

#include "expected_console.hpp"
#include "trees.hpp"
#include "workspace.hpp"

namespace vell::e2e {
namespace {

using namespace expected;

std::string withoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct TextModeCase {
  std::string name;
  std::string text;
  std::string binary;
};

// Each text compiles to the binary of a text without the oddity.
class TextModeInput : public Workspace, public ::testing::WithParamInterface<TextModeCase> {};

TEST_P(TextModeInput, CompilesLikeItsPlainTwin) {
  write("in.txt", GetParam().text);

  ProcessResult result = run(Program::twoWay, {"-c", "in.txt", "out.bin"});

  ASSERT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + compiled("in.txt", "out.bin")));
  EXPECT_TRUE(sameBytes(read("out.bin"), GetParam().binary));
}

std::vector<TextModeCase> textModeCases() {
  const std::string crlf = readFixture("layout_example.txt");
  const std::string layoutBinary = readHexFixture("layout_example.hex");
  const std::string config = readFixture("reader_example.txt");
  return {
      {"CrLfText", crlf, layoutBinary},
      {"LfTwin", withoutCarriageReturns(crlf), layoutBinary},
      // Read past the 0x1A, these lines would unbalance the brackets.
      {"ByteOneAEndsInput", config + "\x1A" + "}\n}\n   more {\n", trees::configBinary()},
      // The root's closing line, cut at 0x1A; read on, it would open a group.
      {"ByteOneAWithinALine", config.substr(0, config.size() - 2) + "}\x1A {\n",
       trees::configBinary()},
      {"CarriageReturnsInsideNames",
       "XMLB con\rfig {\r\nsi\rze = 1\r0 ;\r\n   it\rem {\r\n   label = two\r words ;\r\n   "
       "}\r\n\r\n}\r\n",
       trees::configBinary()},
  };
}

INSTANTIATE_TEST_SUITE_P(Compile, TextModeInput, ::testing::ValuesIn(textModeCases()), ByName{});

class TextModeEnds : public Workspace {};

// Nothing before the 0x1A: the input counts as blank.
TEST_F(TextModeEnds, LeadingByteOneAIsBlankInput) {
  write("in.txt",
        "\x1A"
        "XMLB r {\n}\n");

  ProcessResult result = run(Program::compileOnly, {"in.txt"});

  EXPECT_TRUE(ranAndPrinted(result, kBannerCompileOnly + tight(kTextBlank)));
  EXPECT_EQ(read("in.txtb"), "");
}

// A line feed inside a value becomes a carriage return, line feed pair in
// the text, like every line end.
TEST_F(TextModeEnds, LineFeedInsideValueIsWrittenAsPair) {
  write("in.bin", words({0x11B1, 1}) + words({32, kNoLink, kNoLink, 1, 34, 36}) + zeroEnded("r") +
                      zeroEnded("k") + zeroEnded("a\nb"));

  ProcessResult result = run(Program::twoWay, {"in.bin", "out.txt"});

  ASSERT_TRUE(ranAndPrinted(result, opening(Program::twoWay) + decompiled("in.bin", "out.txt")));
  EXPECT_TRUE(sameBytes(read("out.txt"), "XMLB r {\r\nk = a\r\nb ;\r\n}\r\n"));
}

}  // namespace
}  // namespace vell::e2e
