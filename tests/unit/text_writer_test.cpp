/*
 * Checks the text written for a group tree: against literal strings, against a second rendering,
 * and by reading it back. The helpers build trees whose attributes carry offset pairs, and
 * writeText captures what writeTextSource puts into an OutputBuffer. referenceText makes the same
 * layout with plain string appends, so one large tree can show errors at buffer ends and in either
 * way of copying. The last cases pin down trees that change when read back.
 */
#include "decompile/text_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binary_builder.hpp"
#include "compile/text_reader.hpp"
#include "in_process.hpp"
#include "tree_dump.hpp"

namespace vell {
namespace {

using testing::captureOutput;
using testing::compileBytes;
using testing::decompileBytes;

// A tree as tree reassembly leaves it: texts plus one offset pair per attribute.
Group& attribute(Group& group, std::string_view key, std::string_view value) {
  group.addAttribute(key, value);
  // The number of attribute lines follows the offset pairs, not the texts; without a pair the
  // layout has no line for the attribute.
  group.keyOffsets.push_back(0);
  group.valueOffsets.push_back(0);
  return group;
}

Group named(std::string_view name) {
  Group group;
  group.name = name;
  return group;
}

std::string writeText(const Group& root) {
  return captureOutput([&](OutputBuffer& out) { writeTextSource(out, root); });
}

TEST(TextWriter, WritesTheConfigExample) {
  Group root = named("config");
  attribute(root, "size", "10");
  // The assignment yields the child inside root, so the attribute lands in the tree. Attribute
  // lines share their group's indent: 3 spaces at depth 1.
  attribute(root.addChild() = named("item"), "label", "two words");
  const std::string text = writeText(root);
  EXPECT_EQ(text,
            "XMLB config {\r\nsize = 10 ;\r\n   item {\r\n   label = two words ;\r\n   }\r\n\r\n}\r\n");
  EXPECT_EQ(text.size(), 74u);
}

// The empty line comes after a child's closing brace, the last child's too; the root's own brace
// has none after it.
TEST(TextWriter, WritesNestingWithAnEmptyLineAfterEveryChild) {
  Group root = named("a");
  Group& b = root.addChild() = named("b");
  b.addChild() = named("c");
  root.addChild() = named("d");
  const std::string text = writeText(root);
  EXPECT_EQ(text,
            "XMLB a {\r\n   b {\r\n      c {\r\n      }\r\n\r\n   }\r\n\r\n   d {\r\n   }\r\n\r\n}\r\n");
  EXPECT_EQ(text.size(), 67u);
  EXPECT_EQ(writeText(named("x")), "XMLB x {\r\n}\r\n");
}

// Separators stay around empty texts, so a nameless root has two spaces before its brace. What
// follows a line feed gets no indent.
TEST(TextWriter, EmptyTextsAndLineFeedsInsideTexts) {
  Group root = named("");
  attribute(root, "", "v");
  attribute(root, "k", "");
  attribute(root.addChild() = named("two\nlines"), "a\nb", "c");
  EXPECT_EQ(writeText(root),
            "XMLB  {\r\n = v ;\r\nk =  ;\r\n   two\r\nlines {\r\n   a\r\nb = c ;\r\n   }\r\n\r\n}\r\n");
}

// The layout spelled out piece by piece, without the writer's buffering:
// indentation, texts with every LF as CR LF, a text missing for an offset
// pair written empty.
std::string referenceText(const Group& root) {
  auto crlf = [](std::string_view text) {
    std::string written;
    for (char c : text) {
      if (c == '\n') written += '\r';
      written += c;
    }
    return written;
  };
  std::string out = "XMLB ";
  // std::function lets the lambda call itself. The parent adds the empty line after a child, so
  // the root ends without one.
  std::function<void(const Group&, std::size_t)> add = [&](const Group& group, std::size_t depth) {
    const std::string indent(3 * depth, ' ');
    out += indent + crlf(group.name) + " {\r\n";
    for (std::size_t i = 0; i < group.keyOffsets.size(); ++i) {
      const std::string_view key = i < group.keys.size() ? group.keys[i] : "";
      const std::string_view value = i < group.values.size() ? group.values[i] : "";
      out += indent + crlf(key) + " = " + crlf(value) + " ;\r\n";
    }
    for (const Group& child : group.children) {
      add(child, depth + 1);
      out += "\r\n";
    }
    out += indent + "}\r\n";
  };
  add(root, 0);
  return out;
}

TEST(TextWriter, WritesWhatThePlainLayoutGives) {
  // Texts of every length up to 40 with a line feed nowhere, first, in the
  // middle, last or throughout; indentation past 64 spaces; lines that cross
  // the buffer's end; a line longer than the buffer; missing texts.
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += char('a' + i % 26);
    texts.push_back(plain);
    // The empty text has no place for a line feed, and length - 1 would wrap around.
    if (length == 0) continue;
    // Length 40 gives places 0, 20 and 39; length 1 gives place 0 three times, so a few texts
    // repeat.
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string withLineFeed = plain;
      withLineFeed[at] = '\n';
      texts.push_back(withLineFeed);
    }
    texts.push_back(std::string(length, '\n'));
  }
  const std::string huge = std::string(OutputBuffer::kCapacity, 'h') + "\n" + std::string(999, 't');

  Group root = named("root");
  Group* deepest = &root;
  // Depth 22 is the first indented past 64 spaces (66); depth 30 reaches 90. With 1 + 40 * 5 = 201
  // texts, index 90 is in range.
  for (std::size_t depth = 1; depth <= 30; ++depth) {
    deepest = &deepest->addChild();
    deepest->name = texts[depth * 3];
    attribute(*deepest, texts[depth], texts[texts.size() - depth]);
  }
  for (const std::string& text : texts) {
    Group& child = root.addChild() = named(text);
    for (const std::string& other : texts) attribute(child, text, other);
  }
  attribute(*deepest, huge, "v");
  attribute(*deepest, "k", huge);
  Group& sparse = root.addChild() = named("sparse");
  sparse.addAttribute("only key", "first value");
  sparse.values.push_back("second value");
  // Three offset pairs over one key and two values: the second line has an empty key, the third
  // neither key nor value.
  sparse.keyOffsets.assign(3, 0);
  sparse.valueOffsets.assign(3, 0);

  const std::string expected = referenceText(root);
  ASSERT_GT(expected.size(), 3 * OutputBuffer::kCapacity);
  // Comparing inside EXPECT_TRUE keeps a failure to one short message, where EXPECT_EQ would print
  // both long texts.
  EXPECT_TRUE(writeText(root) == expected) << "the written text differs from the plain layout";
  // Each way of copying texts on its own; the wide one where the processor has it.
  for (bool wide : {false, true}) {
    if (wide && !wideTextCopyAvailable()) continue;
    const std::string written = captureOutput([&](OutputBuffer& out) {
      // writeGroupText begins at the group's own line, so the leading word that expected contains
      // is written here.
      out.write("XMLB ");
      writeGroupText(out, root, 0, wide);
    });
    EXPECT_TRUE(written == expected) << (wide ? "wide" : "portable") << " copying differs";
  }
}

TEST(TextWriter, DecompilesTheLayoutExample) {
  EXPECT_EQ(decompileBytes(testing::cfgExampleBinary()), testing::kCfgExampleText);
}

TEST(RoundTrip, WrittenTextAndCompiledBinaryComeBackByteForByte) {
  const std::string binary = testing::cfgExampleBinary();
  const std::string text = decompileBytes(binary);
  EXPECT_EQ(compileBytes(text), binary);
  EXPECT_EQ(decompileBytes(compileBytes(text)), text);
}

// Trees whose text does not read back as the same tree, and what they become.
struct LossyCase {
  const char* what;
  Group tree;
  std::string readBack;  // the tree read from the written text, or the stop message
};

// The text-mode step works in the buffer and returns the length left, hence the resize before
// reading. The dump is a string of its own, so the result outlives the local buffer and tree.
std::string readBackAsText(const Group& tree) {
  testing::CaptureStops capture;
  const std::string text = writeText(tree);
  std::string translated = text;
  translated.resize(applyTextModeOnRead(translated.data(), translated.size()));
  Group root;
  try {
    readTextSource(translated, root);
  } catch (const testing::StopSignal& stop) {
    return stop.what();
  }
  return testing::dumpTree(root);
}

Group withAttribute(std::string_view key, std::string_view value) {
  Group root = named("r");
  attribute(root, key, value);
  return root;
}

Group withChild(std::string_view name) {
  Group root = named("r");
  root.addChild() = named(name);
  return root;
}

const std::string kCount =
    "Error: Number of opening barckets does not match number of closing brackets";

// "a{b = v ;" counts as an opening line that nothing closes, which stops the read. "a=b = v ;"
// comes back with an empty key and the value " = v". A value "v\nw" keeps only "v", and the line
// "w ;" adds no attribute.
TEST(TextWriter, TextsThatDoNotReadBack) {
  const LossyCase cases[] = {
      {"a root name with a space keeps its first word", named("my root"), R"("my")"},
      {"a key with an opening brace makes an opening line", withAttribute("a{b", "v"), kCount},
      {"a value with a closing brace makes a closing line", withAttribute("k", "}x"), kCount},
      {"a key with an equals sign is split at it", withAttribute("a=b", "v"),
       R"("r" [""=" = v"])"},
      {"a line feed in a child name splits the line", withChild("a\nb"), R"("r" { "" })"},
      {"a line feed in a value splits the line", withAttribute("k", "v\nw"), R"("r" ["k"="v"])"},
  };
  for (const LossyCase& c : cases) EXPECT_EQ(readBackAsText(c.tree), c.readBack) << c.what;
}

}  // namespace
}  // namespace vell
