// The language server's layers from inside: frames cut from hostile bytes,
// positions in UTF-16 and UTF-8 over any bytes, and edits applied in place
// as a client sends them while typing.
#include <gtest/gtest.h>

#include "documents.hpp"
#include "framing.hpp"
#include "server.hpp"

namespace vell::lsp {
namespace {

TEST(Framing, EachFrameIsReadOrNamedMalformedAndReadingGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> read;  // bodies, or "!" for a malformed frame
  };
  const std::string tooLong = "Content-Length: 2\r\nX: " + std::string(5000, 'a') + "\r\n\r\n{}";
  const Case cases[] = {
      {"two frames", "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]"}},
      {"other headers, any case, bare line feeds",
       "content-length:  2 \nContent-Type: x\n\n{}", {"{}"}},
      {"no length, then a frame", "X: 1\r\n\r\nContent-Length: 1\r\n\r\n1", {"!", "1"}},
      {"a length that is no number", "Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\n1",
       {"!", "1"}},
      {"a header line without a colon", "Content-Length 2\r\n\r\n", {"!"}},
      {"a header line too long: its body is dropped", tooLong + "Content-Length: 1\r\n\r\n1",
       {"!", "1"}},
      {"a body cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"a length past the limit", "Content-Length: 99999999999999999999999\r\n\r\n", {"!"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source(c.bytes);
    std::vector<std::string> read;
    for (Frame next = readFrame(source); next.status != Frame::Status::end; next = readFrame(source)) {
      read.push_back(next.status == Frame::Status::message ? next.body : "!");
      ASSERT_LT(read.size(), 10u);
    }
    EXPECT_EQ(read, c.read);
  }
}

TEST(Positions, UnitsAndBytesMeetOverAnyBytes) {
  // "é" is 2 bytes, 1 unit; the emoji 4 bytes, 2 units; 0xFF starts nothing.
  const std::string line = "a\xC3\xA9" "\xF0\x9F\x98\x80" "\xFF" "b";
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
  };
  using Range = std::pair<Position, Position>;
  const Case cases[] = {
      {PositionUnits::utf16, {{Range{{1, 2}, {1, 3}}, "X"}}, "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80X\n}"},
      {PositionUnits::utf8, {{Range{{1, 4}, {1, 5}}, "X"}}, "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80X\n}"},
      // Typing a line break, then on the new line; a range past the end is clamped.
      {PositionUnits::utf16,
       {{Range{{0, 9}, {0, 9}}, "\n"}, {Range{{1, 0}, {1, 0}}, "k = v ;"}, {Range{{9, 0}, {9, 9}}, "!"}},
       "XMLB \xC3\xA9 {\nk = v ;\n\xF0\x9F\x98\x80\x41\n}!"},
      {PositionUnits::utf16, {{std::nullopt, "whole"}}, "whole"},
  };
  for (const Case& c : cases) {
    DocumentStore store;
    store.open("u", "XMLB \xC3\xA9 {\n\xF0\x9F\x98\x80\x41\n}", 1);
    ASSERT_TRUE(store.change("u", c.changes, 2, c.units));
    EXPECT_EQ(store.find("u")->text, c.text);
    EXPECT_EQ(store.find("u")->lines.count(), TextLines(c.text).count());
  }
  DocumentStore store;
  EXPECT_FALSE(store.change("closed", {{std::nullopt, "x"}}, 1, PositionUnits::utf16));
}

TEST(Server, ByteOffsetsWhenTheClientOffersThem) {
  Server server;
  const std::vector<std::string> answer = server.handle(
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-16","utf-8"]}}}})");
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(Json::parse(answer[0])["result"]["capabilities"]["positionEncoding"], "utf-8");
  // A warning after a two-byte letter: its column in bytes.
  const std::vector<std::string> published = server.handle(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":1,"text":"XMLB r {\n\u00e9=1 ;\n}\n"}}})");
  ASSERT_EQ(published.size(), 1u);
  const Json diagnostic = Json::parse(published[0])["params"]["diagnostics"][0];
  EXPECT_EQ(diagnostic["code"], "separator");
  EXPECT_EQ(diagnostic["range"]["start"]["character"], 2);
}

}  // namespace
}  // namespace vell::lsp
