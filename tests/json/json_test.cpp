// Binary files as JSON and back. Every file the project has that decompiles
// makes the round trip; strings that are not UTF-8 travel as Base64; what is
// written is JSON that an independent parser reads to the same strings; and
// a JSON text that does not fit is refused with its line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_contents.hpp"
#include "json_stream.hpp"
#include "vell/vell.hpp"
#include "vell_json.hpp"

namespace vell::json {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using vell::testing::readFile;

// Every binary file of the corpora and every text source of the corpora,
// the fixtures and the examples, compiled: the files that decompile.
std::vector<std::pair<std::string, std::string>> projectBinaries() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* folder : {VELL_CORPUS_DIR, VELL_FIXTURE_DIR, VELL_EXAMPLES_DIR}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = readFile(entry.path());
      const std::string ext = entry.path().extension().string();
      if (ext == ".bin" && decompile(bytes, Reading::lenient)) {
        files.emplace_back(entry.path().string(), bytes);
      } else if (ext == ".txt") {
        Result<std::string> binary = compile(bytes);
        if (binary) files.emplace_back(entry.path().string() + " compiled", *binary);
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string toBinary(const std::string& json) {
  JsonToBinary result = jsonToBinary(json);
  if (auto* fault = std::get_if<JsonFault>(&result)) {
    ADD_FAILURE() << describe(*fault) << "\n" << json;
    return {};
  }
  if (auto* fault = std::get_if<Fault>(&result)) {
    ADD_FAILURE() << fault->message();
    return {};
  }
  return std::get<std::string>(result);
}

TEST(JsonRoundTrip, EveryProjectFileComesBackAsTheTreeItHeld) {
  const auto files = projectBinaries();
  ASSERT_GT(files.size(), 30u);
  for (const auto& [name, binary] : files) {
    SCOPED_TRACE(name);
    // Read as the programs read: some of the files are damaged on purpose.
    Result<std::string> json = binaryToJson(binary, Reading::lenient);
    ASSERT_TRUE(json) << json.fault().message();
    EXPECT_TRUE(nlohmann::json::accept(*json));
    const std::string back = toBinary(*json);
    // The tree is kept: the file written from the JSON gives the same JSON
    // and the same text, and is sound.
    Result<std::string> again = binaryToJson(back);
    ASSERT_TRUE(again) << again.fault().message();
    EXPECT_EQ(*again, *json);
    const Result<std::string> backText = decompile(back, Reading::lenient);
    const Result<std::string> text = decompile(binary, Reading::lenient);
    ASSERT_TRUE(backText && text);
    EXPECT_EQ(*backText, *text);
    // A file the compiler wrote comes back byte for byte.
    Result<std::string> canonical = compile(*text);
    if (canonical && *canonical == binary) {
      EXPECT_EQ(back, binary);
    }
  }
}

TEST(JsonRoundTrip, GivesTheLayoutOfTheRootDocument) {
  const std::string text =
      "XMLB cfg {\r\nkey = one ;\r\nkey = one ;\r\n   item {\r\n   a = b ;\r\n   }\r\n\r\n"
      "   item {\r\n   }\r\n\r\n}\r\n";
  const std::string json = *binaryToJson(*compile(text));
  EXPECT_EQ(json,
            R"({"name":"cfg","attributes":[["key","one"],["key","one"]],"children":[)"
            R"({"name":"item","attributes":[["a","b"]],"children":[]},)"
            R"({"name":"item","attributes":[],"children":[]}]})"
            "\n");
}

// Strings of every kind, one per attribute value, through a binary file
// written from JSON and back.
TEST(JsonRoundTrip, StringsThatAreNotUtf8TravelAsBase64) {
  struct Case {
    std::string bytes;
    bool base64;
  };
  const Case cases[] = {
      {"plain", false},
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\xB2", false},  // two- and four-byte characters
      {"\xFF", true},
      {"abc\x80", true},                 // a lone continuation byte
      {"\xC0\x80", true},                // an overlong zero
      {"\xED\xA0\x80", true},            // a surrogate
      {"\xF4\x90\x80\x80", true},        // past U+10FFFF
      {"\xE2\x82", true},                // a character cut short
      {"quote\" back\\ \x01\x1F\x7F\t\r\n", false},
      {"", false},
  };
  nlohmann::json doc = {{"name", "root"}, {"attributes", nlohmann::json::array()}};
  std::string written = R"({"name":"root","attributes":[)";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    const std::string value = cases[i].base64 ? R"({"base64":")" + toBase64(cases[i].bytes) + "\"}"
                                              : nlohmann::json(cases[i].bytes).dump();
    written += (i ? ",[\"" : "[\"") + key + "\"," + value + "]";
  }
  written += R"(],"children":[]})"s + "\n";
  const std::string binary = toBinary(written);
  Result<Document> document = Document::open(binary);
  ASSERT_TRUE(document);
  std::size_t i = 0;
  for (Attribute attribute : document->root().attributes()) {
    ASSERT_LT(i, std::size(cases));
    EXPECT_EQ(attribute.value, cases[i].bytes) << i;
    ++i;
  }
  EXPECT_EQ(i, std::size(cases));
  // Written back the same way, and read by an independent parser to the
  // same strings.
  const std::string json = *binaryToJson(binary);
  const nlohmann::json parsed = nlohmann::json::parse(json);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const nlohmann::json& value = parsed["attributes"][k][1];
    if (cases[k].base64) {
      EXPECT_EQ(fromBase64(value["base64"].get<std::string>()), cases[k].bytes) << k;
    } else {
      EXPECT_EQ(value.get<std::string>(), cases[k].bytes) << k;
    }
  }
  EXPECT_EQ(json, written);
}

TEST(JsonWriting, EscapesQuotesBackslashesAndControlBytesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1F", R"("\u0001\u001f")"},
      {"\x7F/\xC3\xA9", "\"\x7F/\xC3\xA9\""},
  };
  for (const auto& [bytes, expected] : cases) {
    const std::string binary = toBinary(nlohmann::json({{"name", bytes}}).dump());
    const std::string json = *binaryToJson(binary);
    EXPECT_EQ(json.substr(0, json.find(",\"attributes\"")), "{\"name\":" + expected) << expected;
  }
}

TEST(JsonMapping, Base64IsStandardAndPadded) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFF\xFE\xFD\xFC", "//79/A=="}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(toBase64(bytes), text);
    EXPECT_EQ(fromBase64(text), bytes) << text;
  }
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v\n", "Zm-v", "=Zg="}) {
    EXPECT_EQ(fromBase64(bad), std::nullopt) << bad;
  }
}

TEST(JsonReading, MembersInAnyOrderAndEmptyOnesLeftOut) {
  const std::string expected = *compile(
      "XMLB r {\r\nk = v ;\r\n   c {\r\n   x = y ;\r\n   }\r\n\r\n   d {\r\n   }\r\n\r\n}\r\n");
  EXPECT_EQ(toBinary(R"({"children": [{"attributes": [["x", "y"]], "name": "c"}, {"name": "d"}],
                         "attributes": [["k", {"base64": "dg=="}]], "name": "r"})"),
            expected);
}

struct FaultCase {
  std::string name;
  std::string json;
  JsonFault fault;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The column is that of the last byte read when the fault showed: the end
// of the token at fault, or the byte after a number.
class JsonFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(JsonFaults, NameTheirLineAndColumn) {
  const FaultCase& c = GetParam();
  JsonToBinary result = jsonToBinary(c.json);
  ASSERT_TRUE(std::holds_alternative<JsonFault>(result));
  EXPECT_EQ(describe(std::get<JsonFault>(result)), describe(c.fault));
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonFaults,
    ::testing::Values(
        FaultCase{"Empty", "", {1, 1, "syntax error while parsing value - unexpected end of input; "
                                      "expected '[', '{', or a literal"}},
        FaultCase{"MissingComma",
                  "{\"name\": \"r\"\n \"children\": []}",
                  {2, 11, "syntax error while parsing object - unexpected string literal; "
                         "expected '}'"}},
        FaultCase{"Unterminated",
                  "{\"name\": \"r\",\n\n  \"children\": [\n",
                  {4, 1, "syntax error while parsing value - unexpected end of input; "
                         "expected '[', '{', or a literal"}},
        FaultCase{"TrailingText",
                  "{\"name\": \"r\"} x",
                  {1, 15, "syntax error while parsing value - invalid literal; last read: '\"r\"} x'; "
                         "expected end of input"}},
        FaultCase{"SecondDocument",
                  "{\"name\": \"r\"}\n{\"name\": \"s\"}",
                  {2, 1, "syntax error while parsing value - unexpected '{'; expected end of "
                         "input"}}),
    [](const auto& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Shape, JsonFaults,
    ::testing::Values(
        FaultCase{"NotAnObject", "[]", {1, 1, "expected a group object {\"name\": ...}"}},
        FaultCase{"NameMissing", "{\"children\": []}", {1, 16, "a group object needs a \"name\""}},
        FaultCase{"NumberAsName", "{\"name\": 12}", {1, 12, "expected a string or {\"base64\": ...}"}},
        FaultCase{"UnknownMember",
                  "{\"name\": \"r\",\n \"atributes\": []}",
                  {2, 12, "unknown member \"atributes\" (a group has \"name\", \"attributes\" and "
                          "\"children\")"}},
        FaultCase{"NameTwice",
                  "{\"name\": \"r\", \"name\": \"s\"}",
                  {1, 20, "\"name\" given twice in one group"}},
        FaultCase{"PairOfOne",
                  "{\"name\": \"r\", \"attributes\": [[\"k\"]]}",
                  {1, 34, "a pair holds exactly two strings"}},
        FaultCase{"PairOfThree",
                  "{\"name\": \"r\", \"attributes\": [[\"k\", \"v\", \"w\"]]}",
                  {1, 43, "a pair holds exactly two strings"}},
        FaultCase{"ChildNotAGroup",
                  "{\"name\": \"r\", \"children\": [\"c\"]}",
                  {1, 30, "expected a group object {\"name\": ...}"}},
        FaultCase{"ZeroByte", "{\"name\": \"a\\u0000b\"}", {1, 19,
                  "a string holds a zero byte, which a binary file cannot store"}},
        FaultCase{"ZeroByteInBase64", "{\"name\": {\"base64\": \"AA==\"}}", {1, 27,
                  "a string holds a zero byte, which a binary file cannot store"}},
        FaultCase{"BadBase64", "{\"name\": {\"base64\": \"A\"}}", {1, 23,
                  "not standard Base64 (A-Z a-z 0-9 + / with = padding)"}},
        FaultCase{"StringObjectWithOtherMember", "{\"name\": {\"text\": \"a\"}}", {1, 16,
                  "a string object holds exactly one member, \"base64\""}}),
    [](const auto& test) { return test.param.name; });

// Faults in the JSON's own words, however large what is at fault: a number
// too large for a double gets the words any number there gets, and what the
// fault quotes is cut to 40 bytes.
INSTANTIATE_TEST_SUITE_P(
    Large, JsonFaults,
    ::testing::Values(
        FaultCase{"NumberPastADouble",
                  "{\"name\": 1e999}",
                  {1, 15, "expected a string or {\"base64\": ...}"}},
        FaultCase{"MillionDigitNumber",
                  "{\"name\": \"r\", \"attributes\": [[\"k\", " + std::string(1000000, '9') + "]]}",
                  {1, 1000036, "expected a string or {\"base64\": ...}"}},
        FaultCase{"NegativeNumberPastADouble",
                  "{\"name\": \"r\", \"children\": [-1e400]}",
                  {1, 34, "expected a group object {\"name\": ...}"}},
        FaultCase{"LongUnknownMember",
                  "{\"name\": \"r\", \"" + std::string(100, 'x') + "\": 1}",
                  {1, 116,
                   "unknown member \"" + std::string(40, 'x') +
                       "...\" (a group has \"name\", \"attributes\" and \"children\")"}},
        FaultCase{"LongTokenQuoted",
                  "{\"name\": \"" + std::string(100, 'a') + "\x01\"}",
                  {1, 111,
                   "syntax error while parsing value - invalid string: control character "
                   "U+0001 (SOH) must be escaped to \\u0001; last read: '\"" +
                       std::string(39, 'a') + "...'"}},
        // Not cut inside a UTF-8 character: "é" is two bytes.
        FaultCase{"LongTokenCutBeforeACharacter",
                  "{\"name\": \"" + std::string(38, 'a') + "\xc3\xa9\x01\"}",
                  {1, 51,
                   "syntax error while parsing value - invalid string: control character "
                   "U+0001 (SOH) must be escaped to \\u0001; last read: '\"" +
                       std::string(38, 'a') + "...'"}}),
    [](const auto& test) { return test.param.name; });

// The JSON is read in pieces of a megabyte: lines are counted across them.
TEST(JsonReading, CountsLinesAcrossThePiecesItReads) {
  std::string json = "{\"name\": \"r\", \"attributes\": [\n";
  constexpr int kPairs = 100000;  // about 2.5 MB
  for (int i = 0; i < kPairs; ++i) json += "  [\"key\", \"value number " + std::to_string(i) + "\"],\n";
  json += "  [\"last\", null]]}\n";
  JsonToBinary result = jsonToBinary(json);
  ASSERT_TRUE(std::holds_alternative<JsonFault>(result));
  EXPECT_EQ(describe(std::get<JsonFault>(result)),
            std::to_string(kPairs + 2) + ":15: expected a string or {\"base64\": ...}");
}

TEST(JsonReading, NestsAsDeepAsMemoryAllowsWithoutRecursion) {
  constexpr int kDepth = 200000;
  std::string json;
  for (int i = 0; i < kDepth; ++i) json += R"({"name":"g","children":[)";
  json += R"({"name":"leaf"})";
  for (int i = 0; i < kDepth; ++i) json += "]}";
  const std::string binary = toBinary(json);
  Result<Document> document = Document::open(binary);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->groupCount(), std::size_t(kDepth) + 1);
  Result<std::string> back = binaryToJson(binary);
  ASSERT_TRUE(back);
  EXPECT_EQ(toBinary(*back), binary);
}

}  // namespace
}  // namespace vell::json
