// The language server's layers from inside: frames cut from hostile bytes,
// positions in UTF-16 and UTF-8 over any bytes, and edits applied in place
// as a client sends them while typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#ifdef __linux__
#include <unistd.h>
#endif

#include "documents.hpp"
#include "framing.hpp"
#include "server.hpp"

namespace vell::lsp {
namespace {

// Bytes given in pieces, some of them runs of filler made as they are read,
// so that a frame can claim and carry hundreds of megabytes without the test
// holding them. `onWait` runs when a read reaches the end of a `waitAfter`
// piece: where a client that sent only that much would leave the server waiting.
class PiecedSource : public ByteSource {
 public:
  struct Piece {
    std::string bytes;
    std::size_t filler = 0;  // when bytes is empty: this many spaces
    bool waitAfter = false;
  };
  explicit PiecedSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  std::function<void()> onWait;

  int get() override {
    char c;
    return read(&c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
  }
  std::size_t read(char* into, std::size_t size) override {
    std::size_t done = 0;
    while (done < size && piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      const std::size_t length = piece.bytes.empty() ? piece.filler : piece.bytes.size();
      if (at_ == length) {
        if (piece.waitAfter && onWait) onWait();
        ++piece_;
        at_ = 0;
        continue;
      }
      const std::size_t n = std::min(size - done, length - at_);
      if (piece.bytes.empty()) {
        std::memset(into + done, ' ', n);
      } else {
        std::memcpy(into + done, piece.bytes.data() + at_, n);
      }
      at_ += n;
      done += n;
    }
    return done;
  }
  bool ready() override { return piece_ < pieces_.size(); }

 private:
  std::vector<Piece> pieces_;
  std::size_t piece_ = 0;
  std::size_t at_ = 0;
};

// Bodies read, or "!" for a malformed frame.
std::vector<std::string> readAll(ByteSource& source) {
  FrameReader reader(source);
  std::vector<std::string> read;
  for (Frame next = reader.next(); next.status != Frame::Status::end; next = reader.next()) {
    read.push_back(next.status != Frame::Status::message ? "!"
                   : next.body.size() > 64 ? "(" + std::to_string(next.body.size()) + " bytes)"
                                           : next.body);
    if (read.size() > 10) break;
  }
  return read;
}

TEST(Framing, EachFrameIsReadOrNamedMalformedAndReadingGoesOn) {
  struct Case {
    const char* name;
    std::vector<PiecedSource::Piece> bytes;
    std::vector<std::string> read;  // bodies, or "!" for a malformed frame
  };
  const std::string tooLong = "Content-Length: 2\r\nX: " + std::string(5000, 'a') + "\r\n\r\n{}";
  const std::string next = "Content-Length: 2\r\n\r\n[]";
  std::string manyLines;
  for (int i = 0; i < 40; ++i) manyLines += "X-Line: " + std::to_string(i) + "\r\n";
  const std::string overCap = std::to_string(kMaxBodyBytes + 1);
  const Case cases[] = {
      {"two frames", {{"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"}}, {"{}", "[1]"}},
      {"other headers, any case, bare line feeds",
       {{"content-length:  2 \nContent-Type: x\n\n{}"}},
       {"{}"}},
      {"no length, then a frame", {{"X: 1\r\n\r\nContent-Length: 1\r\n\r\n1"}}, {"!", "1"}},
      {"no length and a body: the body is passed over",
       {{"X: 1\r\n\r\n{\"id\":1}" + next}},
       {"!", "[]"}},
      {"a length that is no number",
       {{"Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\n1"}},
       {"!", "1"}},
      {"a length with a sign: its body is passed over",
       {{"Content-Length: +2\r\n\r\n{}" + next}},
       {"!", "[]"}},
      {"a length with a NUL: its body is passed over",
       {{std::string("Content-Length: 2\0\r\n\r\n{}", 24) + next}},
       {"!", "[]"}},
      {"a header line without a colon", {{"Content-Length 2\r\n\r\n"}}, {"!"}},
      {"a header line too long: its body is dropped",
       {{tooLong + "Content-Length: 1\r\n\r\n1"}},
       {"!", "1"}},
      {"a length after the 32nd header line: its body is dropped",
       {{manyLines + "Content-Length: 5\r\n\r\n[1,2]" + next}},
       {"!", "[]"}},
      {"a length past the limit: its body is dropped",
       {{"Content-Length: " + overCap + "\r\n\r\n"}, {"", kMaxBodyBytes + 1}, {next}},
       {"!", "[]"}},
      {"a body cut short", {{"Content-Length: 10\r\n\r\n{}"}}, {}},
      {"a length past 64 bits", {{"Content-Length: 99999999999999999999999\r\n\r\n"}}, {"!"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PiecedSource source(c.bytes);
    EXPECT_EQ(readAll(source), c.read);
  }
}

#ifdef __linux__
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * std::size_t(sysconf(_SC_PAGESIZE));
}
#endif

TEST(Framing, ABodyTakesMemoryAsItArrivesNotAsItsHeaderClaims) {
#ifndef __linux__
  GTEST_SKIP() << "reads /proc/self/statm";
#else
  constexpr std::size_t kClaimed = std::size_t(32) << 20;
  PiecedSource source({{"Content-Length: " + std::to_string(kClaimed) + "\r\n\r\n{\"a\":", 0, true},
                       {"", kClaimed - 5},
                       {"Content-Length: 2\r\n\r\n[]"}});
  const std::size_t before = residentBytes();
  std::size_t waiting = 0;
  source.onWait = [&] { waiting = residentBytes(); };
  EXPECT_EQ(readAll(source),
            (std::vector<std::string>{"(" + std::to_string(kClaimed) + " bytes)", "[]"}));
  ASSERT_GT(waiting, 0u);
  // While the client has sent 5 bytes of the body, the server holds about that.
  EXPECT_LT(waiting - std::min(waiting, before), std::size_t(8) << 20);
#endif
}

TEST(Positions, UnitsAndBytesMeetOverAnyBytes) {
  // "é" is 2 bytes, 1 unit; the emoji 4 bytes, 2 units; 0xFF starts nothing.
  const std::string line =
      "a\xC3\xA9"
      "\xF0\x9F\x98\x80"
      "\xFF"
      "b";
  EXPECT_EQ(unitsIn(line, line.size(), PositionUnits::utf16), 6u);
  EXPECT_EQ(unitsIn(line, line.size(), PositionUnits::utf8), line.size());
  EXPECT_EQ(bytesFor(line, 2, PositionUnits::utf16), 3u);
  EXPECT_EQ(bytesFor(line, 3, PositionUnits::utf16), 3u);  // inside the pair: before it
  EXPECT_EQ(bytesFor(line, 4, PositionUnits::utf16), 7u);
  EXPECT_EQ(bytesFor(line, 99, PositionUnits::utf16), line.size());
  EXPECT_EQ(bytesFor("\xF0\x9F", 1, PositionUnits::utf16), 1u);  // a sequence cut short
}

TEST(Documents, EditsAreAppliedInOrderInTheClientsUnits) {
  struct Case {
    PositionUnits units;
    std::vector<TextChange> changes;
    std::string text;
    std::string before = "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80\x41\n}";
  };
  using Range = std::pair<Position, Position>;
  const std::string crlf = "XMLB r {\r\n   a = 1 ;\r\n}\r\n";
  const Case cases[] = {
      {PositionUnits::utf16,
       {{Range{{1, 2}, {1, 3}}, "X"}},
       "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80X\n}"},
      {PositionUnits::utf8,
       {{Range{{1, 4}, {1, 5}}, "X"}},
       "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80X\n}"},
      // Typing a line break, then on the new line; a range past the end is clamped.
      {PositionUnits::utf16,
       {{Range{{0, 9}, {0, 9}}, "\n"},
        {Range{{1, 0}, {1, 0}}, "k = v ;"},
        {Range{{9, 0}, {9, 9}}, "!"}},
       "XMLB \xC3\xA9 {\nk = v ;\n\xF0\x9F\x98\x80\x41\n}!"},
      {PositionUnits::utf16, {{std::nullopt, "whole"}}, "whole"},
      // A character past a line's end stands before its CR LF, as an editor takes it.
      {PositionUnits::utf16,
       {{Range{{1, 99}, {1, 99}}, " ;"}},
       "XMLB r {\r\n   a = 1 ; ;\r\n}\r\n",
       crlf},
      {PositionUnits::utf8,
       {{Range{{0, 8}, {0, 40}}, "\r\n   b = 2 ;"}},
       "XMLB r {\r\n   b = 2 ;\r\n   a = 1 ;\r\n}\r\n",
       crlf},
      // Joining two lines: from past the first one's end to the next one's start.
      {PositionUnits::utf16, {{Range{{0, 50}, {1, 0}}, ""}}, "XMLB r {   a = 1 ;\r\n}\r\n", crlf},
  };
  for (const Case& c : cases) {
    DocumentStore store;
    store.open("u", c.before, 1);
    ASSERT_TRUE(store.change("u", c.changes, 2, c.units));
    EXPECT_EQ(store.find("u")->text, c.text);
    EXPECT_EQ(store.find("u")->lines.count(), TextLines(c.text).count());
  }
  DocumentStore store;
  EXPECT_FALSE(store.change("closed", {{std::nullopt, "x"}}, 1, PositionUnits::utf16));
}

// Every line as the line table finds it, against the text cut at its line feeds.
void expectLinesOf(const std::string& text, const TextLines& lines) {
  std::vector<std::string_view> expected;
  std::size_t at = 0;
  for (std::size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', at)) {
    expected.push_back(std::string_view(text).substr(at, feed - at));
    at = feed + 1;
  }
  expected.push_back(std::string_view(text).substr(at));
  ASSERT_EQ(lines.count(), expected.size());
  // Out of order too, so that no lookup leans on the one before it.
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(lines.line(text, i), expected[i]) << i;
  for (std::size_t i = expected.size(); i-- > 0;) ASSERT_EQ(lines.line(text, i), expected[i]) << i;
  EXPECT_EQ(lines.line(text, expected.size()), "");
}

TEST(Documents, ManyChangesInOneMessageGiveWhatTheyGiveOneByOne) {
  std::mt19937 random(37);
  std::string start = "XMLB r {\r\n";
  for (int i = 0; i < 1500; ++i) start += "   k" + std::to_string(i) + " = v ;\n";
  start += "}\n";
  const auto pick = [&](std::uint64_t below) {
    return std::uniform_int_distribution<std::uint64_t>(0, below)(random);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<TextChange> changes;
    for (int i = 0; i < 200; ++i) {
      std::string inserted;
      switch (pick(3)) {
        case 0: inserted = "x"; break;
        case 1: inserted = "\n"; break;
        case 2:
          for (std::uint64_t n = pick(400); n-- > 0;) inserted += "   pasted = line ;\r\n";
          break;
        default: break;  // a deletion
      }
      // Positions well past the lines and their ends too; ranges of up to hundreds of lines.
      const Position from{pick(1700), pick(30)};
      const Position to{from.line + (pick(4) == 0 ? pick(300) : 0), pick(30)};
      changes.push_back({std::make_pair(from, to), inserted});
    }
    DocumentStore together;
    DocumentStore oneByOne;
    together.open("u", start, 1);
    oneByOne.open("u", start, 1);
    ASSERT_TRUE(together.change("u", changes, 2, PositionUnits::utf16));
    for (const TextChange& change : changes) {
      ASSERT_TRUE(oneByOne.change("u", {change}, 2, PositionUnits::utf16));
    }
    const Document& document = *together.find("u");
    EXPECT_EQ(document.text, oneByOne.find("u")->text);
    expectLinesOf(document.text, document.lines);
    expectLinesOf(document.text, TextLines(document.text));
  }
}

TEST(Server, ByteOffsetsWhenTheClientOffersThem) {
  Server server;
  const std::vector<std::string> answer = server.handle(
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-16","utf-8"]}}}})");
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(Json::parse(answer[0])["result"]["capabilities"]["positionEncoding"], "utf-8");
  // A warning after a two-byte letter: its column in bytes.
  EXPECT_TRUE(
      server
          .handle(
              R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":1,"text":"XMLB r {\n\u00e9=1 ;\n}\n"}}})")
          .empty());
  const std::vector<std::string> published = server.settle();
  ASSERT_EQ(published.size(), 1u);
  const Json diagnostic = Json::parse(published[0])["params"]["diagnostics"][0];
  EXPECT_EQ(diagnostic["code"], "separator");
  EXPECT_EQ(diagnostic["range"]["start"]["character"], 2);
}

std::string changeMessage(int version, int line, const char* text) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"u","version":)" +
         std::to_string(version) + R"(},"contentChanges":[{"range":{"start":{"line":)" +
         std::to_string(line) + R"(,"character":0},"end":{"line":)" + std::to_string(line) +
         R"(,"character":0}},"text":")" + text + R"("}]}})";
}

TEST(Server, ChangesInABurstAreCheckedOnceAndEachVersionOnce) {
  Server server;
  server.handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  server.handle(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":1,"text":"XMLB r {\n   a = 1 ;\n}\n"}}})");
  const auto checks = [&] { return server.documents().find("u")->analysis.checks(); };
  const auto method = [](const std::string& body) { return Json::parse(body).value("method", ""); };
  EXPECT_EQ(checks(), 0u);
  // Five keystrokes that came together (spaces, a slip of indentation): no
  // diagnostics until they are all in, then one check.
  for (int version = 2; version <= 6; ++version) {
    EXPECT_TRUE(server.handle(changeMessage(version, 1, " ")).empty());
  }
  std::vector<std::string> sent = server.settle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent[0])["params"]["version"], 6);
  EXPECT_EQ(checks(), 1u);
  EXPECT_TRUE(server.settle().empty());
  // Features on the same version reuse its check.
  for (int id = 2; id <= 3; ++id) {
    sent = server.handle(
        R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
        R"(,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"u"},"range":{"start":{"line":0,"character":0},"end":{"line":2,"character":0}},"context":{"diagnostics":[]}}})");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(Json::parse(sent[0])["result"].empty());
  }
  EXPECT_EQ(checks(), 1u);
  // A request after a change gets the change's diagnostics first.
  server.handle(changeMessage(7, 1, " "));
  sent = server.handle(
      R"({"jsonrpc":"2.0","id":4,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"u"}}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(method(sent[0]), "textDocument/publishDiagnostics");
  EXPECT_EQ(Json::parse(sent[1])["id"], 4);
  EXPECT_EQ(checks(), 2u);
  EXPECT_TRUE(server.settle().empty());
  // A document closed before its diagnostics were sent gets only the empty ones.
  server.handle(changeMessage(8, 1, " "));
  sent = server.handle(
      R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"u"}}})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Json::parse(sent[0])["params"]["diagnostics"].empty());
  EXPECT_TRUE(server.settle().empty());
}

}  // namespace
}  // namespace vell::lsp
