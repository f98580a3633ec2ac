// Text as decompiling writes it, with ordinary strings, gets no warning and
// comes back from format unchanged: over the fuzz corpus and over generated
// trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_contents.hpp"
#include "vell/vell.hpp"

namespace vell {
namespace {

namespace fs = std::filesystem;

using vell::testing::readFile;

bool hasAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

bool blankAtEdge(std::string_view text) {
  return !text.empty() && (hasAny(text.substr(0, 1), " \t") || hasAny(text.substr(text.size() - 1), " \t"));
}

// A string the text form carries as it is: no line break or end byte, no
// space or tab at an edge.
bool ordinary(std::string_view text) {
  return !hasAny(text, std::string_view("\r\n\x1a", 3)) && !blankAtEdge(text);
}

// Every string of the document ordinary; keys and values without braces,
// keys without "=", a root name without a space.
bool ordinaryDocument(const Document& document) {
  if (document.root().name().find(' ') != std::string_view::npos) return false;
  std::vector<Group> todo{document.root()};
  while (!todo.empty()) {
    const Group group = todo.back();
    todo.pop_back();
    if (!ordinary(group.name())) return false;
    for (const Attribute attribute : group.attributes()) {
      if (!ordinary(attribute.key) || !ordinary(attribute.value)) return false;
      if (hasAny(attribute.key, "{}=") || hasAny(attribute.value, "{}")) return false;
    }
    for (const Group child : group.children()) todo.push_back(child);
  }
  return true;
}

void expectUntouched(const std::string& text, const std::string& what) {
  const Result<std::vector<Warning>> warnings = lint(text);
  ASSERT_TRUE(warnings) << what;
  for (const Warning& warning : *warnings) {
    ADD_FAILURE() << what << ":" << warning.line << ":" << warning.column << ": "
                  << warning.message;
  }
  const Result<std::string> formatted = format(text);
  ASSERT_TRUE(formatted) << what << ": " << formatted.fault().message();
  EXPECT_EQ(*formatted, text) << what;
}

TEST(DecompiledText, CorpusFilesWithOrdinaryStringsGetNoWarningAndNoChange) {
  int checked = 0;
  for (const auto& folder : fs::directory_iterator(VELL_CORPUS_DIR)) {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string bytes = readFile(entry.path());
      // A binary file as it is, or the binary file a text source compiles to.
      Result<std::string> binary = compile(bytes);
      const std::string& file = binary ? *binary : bytes;
      const Result<Document> document = Document::open(file);
      if (!document || !ordinaryDocument(*document)) continue;
      const Result<std::string> text = decompile(file);
      ASSERT_TRUE(text);
      expectUntouched(*text, entry.path().string());
      // The strict look at the binary: what compiling writes is sound.
      if (binary) {
        const Result<std::vector<Warning>> warnings = verify(*binary);
        ASSERT_TRUE(warnings);
        EXPECT_TRUE(warnings->empty()) << entry.path();
      }
      ++checked;
    }
  }
  // The corpus holds a good many such files; a path mistake would find none.
  EXPECT_GE(checked, 10);
}

// Random trees of ordinary strings: spaces, "=", ";" and braces inside
// names, "=" and ";" inside values, empty strings, deep and wide groups.
class TreeWriter {
 public:
  explicit TreeWriter(unsigned seed) : random_(seed) {}

  std::string text() {
    out_ = "XMLB " + word("=;{}", false) + " {\r\n";
    group(0);
    return out_;
  }

 private:
  std::string word(std::string_view extra, bool spaces) {
    static constexpr std::string_view kLetters = "abcxyz019_-.\xc3\xa9";
    const std::size_t length = pick(6) == 0 ? 0 : 1 + pick(8);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      const bool inside = i != 0 && i + 1 != length;
      if (inside && spaces && pick(4) == 0) {
        text += ' ';
      } else if (inside && !extra.empty() && pick(5) == 0) {
        text += extra[pick(extra.size())];
      } else {
        text += kLetters[pick(kLetters.size())];
      }
    }
    return text;
  }

  void group(std::size_t depth) {
    const std::string indent(3 * depth, ' ');
    for (std::size_t i = pick(4); i > 0; --i) {
      out_ += indent + word(";", true) + " = " + word("=;", true) + " ;\r\n";
    }
    if (depth < 6) {
      for (std::size_t i = pick(depth < 2 ? 4 : 2); i > 0; --i) {
        out_ += indent + "   " + word("{}=;", true) + " {\r\n";
        group(depth + 1);
        out_ += "\r\n";
      }
    }
    out_ += indent + "}\r\n";
  }

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::mt19937 random_;
  std::string out_;
};

TEST(DecompiledText, GeneratedTreesGetNoWarningAndNoChange) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const std::string text = TreeWriter(seed).text();
    // Written as decompiling writes it: it converts there and back unchanged.
    const Result<std::string> binary = compile(text);
    ASSERT_TRUE(binary) << "seed " << seed;
    const Result<std::string> again = decompile(*binary);
    ASSERT_TRUE(again);
    ASSERT_EQ(*again, text) << "seed " << seed;
    expectUntouched(text, "seed " + std::to_string(seed));
    const Result<std::vector<Warning>> warnings = verify(*binary);
    ASSERT_TRUE(warnings);
    EXPECT_TRUE(warnings->empty()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vell
