// A document nested far deeper than its indentation shows: opening it costs
// a fixed multiple of its bytes (each warning once held its mended line of 3
// spaces a level: 1.7 GB for 180 KB), and the quick fix for a deep line still
// writes that line whole.
#include <gtest/gtest.h>

#include <string>

#include "heap_count.hpp"
#include "server.hpp"

namespace vell::lsp {
namespace {

constexpr std::size_t kDepth = 30000;

std::string unindented() {
  std::string text = "XMLB r {\n";
  for (std::size_t i = 0; i < kDepth; ++i) text += "g {\n";
  for (std::size_t i = 0; i < kDepth; ++i) text += "}\n";
  return text + "}\n";
}

TEST(DeepNesting, OpeningCostsAFixedMultipleOfTheDocument) {
  const std::string text = unindented();
  Server server;
  server.handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const std::string open =
      Json{{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params", {{"textDocument", {{"uri", "u"}, {"version", 1}, {"text", text}}}}}}
          .dump();
  const std::size_t before = testing::heapCount.liveBytes;
  testing::heapCount.peakBytes = before;
  // Opening only takes the text in; the check runs when the server settles.
  EXPECT_TRUE(server.handle(open).empty());
  const std::vector<std::string> published = server.settle();
  const std::size_t peak = testing::heapCount.peakBytes - before;
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(Json::parse(published[0])["params"]["diagnostics"].size(), kDepth);  // and the fault
  EXPECT_LT(published[0].size(), 100 * text.size());
  if (testing::kHeapCounted) {
    EXPECT_LT(peak, 400 * text.size());
  }

  struct Case {
    std::uint64_t line;  // from 0
    std::string title;
  };
  const Case cases[] = {{2, "Write \"      g {\""},
                        {kDepth, "Write \"g {\" indented 90000 spaces"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Json position{{"line", c.line}, {"character", 0}};
    const std::vector<std::string> answer = server.handle(
        Json{{"jsonrpc", "2.0"},
             {"id", 2},
             {"method", "textDocument/codeAction"},
             {"params",
              {{"textDocument", {{"uri", "u"}}},
               {"range", {{"start", position}, {"end", position}}},
               {"context", {{"diagnostics", Json::array()}, {"only", {"quickfix"}}}}}}}
            .dump());
    ASSERT_EQ(answer.size(), 1u);
    const Json actions = Json::parse(answer[0])["result"];
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["title"], c.title);
    EXPECT_EQ(actions[0]["edit"]["changes"]["u"][0]["newText"],
              std::string(3 * c.line, ' ') + "g {");
  }
}

}  // namespace
}  // namespace vell::lsp
