// Walking and searching an open document, on the fixtures and the corpus:
// the walk's order and depths against the text decompiling prints, find()
// against each group's path() and against the n-th-of-a-name rule worked out
// on a tree of its own, children by name, sizes, and <algorithm> on every
// range. Built as C++17, as a caller
// on that standard builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_contents.hpp"
#include "vell/vell.hpp"

static_assert(__cplusplus == 201703L, "this test shows the headers serve C++17 callers");

namespace vell {
namespace {

namespace fs = std::filesystem;

using vell::testing::readFile;

struct Sample {
  std::string name;
  std::string binary;
};

// Every fixture and corpus source that compiles, and every corpus binary
// that opens, as binary files.
std::vector<Sample> samples() {
  std::vector<fs::path> files;
  for (const fs::path& folder :
       {fs::path(VELL_FIXTURE_DIR), fs::path(VELL_CORPUS_DIR) / "text_to_binary",
        fs::path(VELL_CORPUS_DIR) / "round_trip", fs::path(VELL_CORPUS_DIR) / "binary_to_text"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  files.push_back(fs::path(VELL_EXAMPLES_DIR) / "config.txt");
  std::sort(files.begin(), files.end());
  std::vector<Sample> out;
  for (const fs::path& file : files) {
    std::string bytes = readFile(file);
    if (file.extension() != ".bin") {
      const Result<std::string> binary = compile(bytes);
      if (!binary) continue;
      bytes = *binary;
    }
    if (Document::open(bytes, Reading::lenient).ok())
      out.push_back({file.filename().string(), std::move(bytes)});
  }
  return out;
}

// The text decompiling prints, made from the walk's order and depths alone:
// the groups left open before the next group are those at its depth and
// deeper.
std::string textFromWalk(const Document& document) {
  std::string out = "XMLB ";
  const auto put = [&out](std::string_view text) {
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
  };
  const auto closeDownTo = [&out](std::size_t from, std::size_t to) {
    for (std::size_t depth = from + 1; depth-- > to;) {
      out.append(3 * depth, ' ');
      out += depth != 0 ? "}\r\n\r\n" : "}\r\n";
    }
  };
  std::optional<std::size_t> previous;
  for (const Group group : document.groups()) {
    if (previous) closeDownTo(*previous, group.depth());
    const std::string indent(3 * group.depth(), ' ');
    out += indent;
    put(group.name());
    out += " {\r\n";
    for (const Attribute attribute : group.attributes()) {
      out += indent;
      put(attribute.key);
      out += " = ";
      put(attribute.value);
      out += " ;\r\n";
    }
    previous = group.depth();
  }
  closeDownTo(*previous, 0);
  return out;
}

TEST(Walk, OrderAndDepthsGiveTheDecompiledText) {
  const std::vector<Sample> all = samples();
  ASSERT_GE(all.size(), 20u);
  for (const Sample& sample : all) {
    const Result<Document> document = Document::open(sample.binary, Reading::lenient);
    ASSERT_TRUE(document) << sample.name;
    const Result<std::string> text = decompile(sample.binary, Reading::lenient);
    ASSERT_TRUE(text) << sample.name;
    EXPECT_EQ(textFromWalk(*document), *text) << sample.name;

    const GroupRange groups = document->groups();
    EXPECT_EQ(groups.size(), document->groupCount()) << sample.name;
    EXPECT_EQ(std::size_t(std::distance(groups.begin(), groups.end())), groups.size());
    EXPECT_EQ(*groups.begin(), document->root()) << sample.name;
    // A group's subtree is the run of the walk from it up to the next group
    // that is no deeper.
    std::vector<Group> walk(groups.begin(), groups.end());
    for (std::size_t i = 0; i < walk.size(); ++i) {
      std::size_t end = i + 1;
      while (end < walk.size() && walk[end].depth() > walk[i].depth()) ++end;
      const GroupRange subtree = walk[i].subtree();
      EXPECT_EQ(subtree.size(), end - i) << sample.name << " group " << i;
      EXPECT_TRUE(std::equal(subtree.begin(), subtree.end(), walk.begin() + std::ptrdiff_t(i),
                             walk.begin() + std::ptrdiff_t(end)))
          << sample.name << " group " << i;
    }
  }
}

// The tree as plain nodes, built from the walk (checked above), so that
// paths can be followed without the library's lookups.
struct Node {
  std::string name;
  std::vector<std::size_t> children;  // places in the walk
};

std::vector<Node> plainTree(const std::vector<Group>& walk) {
  std::vector<Node> nodes;
  std::vector<std::size_t> open;  // the node at each depth on the way down
  for (const Group group : walk) {
    open.resize(group.depth());
    if (!open.empty()) nodes[open.back()].children.push_back(nodes.size());
    open.push_back(nodes.size());
    nodes.push_back({std::string(group.name()), {}});
  }
  return nodes;
}

// The n-th child named `name` of node `at` worked out on the plain tree.
std::optional<std::size_t> nthNamed(const std::vector<Node>& nodes, std::size_t at,
                                    const std::string& name, std::size_t n) {
  for (std::size_t child : nodes[at].children) {
    if (nodes[child].name == name && n-- == 0) return child;
  }
  return std::nullopt;
}

TEST(Find, EveryGroupsPathLeadsBackToItAndIndexesCountSiblingsOfOneName) {
  std::size_t paths = 0;
  for (const Sample& sample : samples()) {
    const Result<Document> document = Document::open(sample.binary, Reading::lenient);
    ASSERT_TRUE(document) << sample.name;
    const std::vector<Group> walk(document->groups().begin(), document->groups().end());
    const std::vector<Node> nodes = plainTree(walk);
    EXPECT_EQ(walk[0].path(), "") << sample.name;
    for (std::size_t i = 0; i < walk.size(); ++i) {
      const std::string path = walk[i].path();
      const std::optional<Group> found = document->root().find(path);
      ASSERT_TRUE(found) << sample.name << ": " << path;
      EXPECT_EQ(*found, walk[i]) << sample.name << ": " << path;
      EXPECT_FALSE(document->root().find(path + "/\x01 none")) << sample.name << ": " << path;
      ++paths;
    }
    // Below the root, "name[n]" takes the n-th child of that name, and one
    // past the last names nothing.
    for (std::size_t child : nodes[0].children) {
      const std::string& name = nodes[child].name;
      if (name.find_first_of("\\/[") != std::string::npos) continue;
      for (std::size_t n = 0; n < 4; ++n) {
        const std::optional<std::size_t> expected = nthNamed(nodes, 0, name, n);
        const std::optional<Group> found =
            document->root().find(name + "[" + std::to_string(n) + "]");
        ASSERT_EQ(found.has_value(), expected.has_value()) << sample.name << ": " << name << n;
        if (found) {
          EXPECT_EQ(*found, walk[*expected]) << sample.name << ": " << name << n;
        }
      }
    }
  }
  EXPECT_GE(paths, 200u);
}

TEST(Find, PathsOnAFixtureWithRepeatedEscapedAndEmptyNames) {
  const Result<std::string> binary = compile(readFile(fs::path(VELL_FIXTURE_DIR) / "paths.txt"));
  ASSERT_TRUE(binary);
  const Result<Document> document = Document::open(*binary);
  ASSERT_TRUE(document);
  const Group root = document->root();
  // The fixture's groups in document order: 0 root, 1 a (first a), 2 c,
  // 3 a (second a), 4 b, 5 "x/y", 6 "a[1]", 7 "back\slash", 8 "" (empty
  // name), 9 "" below it.
  const std::vector<Group> walk(document->groups().begin(), document->groups().end());
  ASSERT_EQ(walk.size(), 10u);
  ASSERT_EQ(walk[4].name(), "b");
  ASSERT_EQ(walk[6].name(), "a[1]");
  ASSERT_EQ(walk[7].name(), "back\\slash");
  struct Case {
    const char* path;
    int expected;  // place in document order; -1: nothing found
  };
  for (const Case& c : {
           Case{"a", 1},
           Case{"a/c", 2},
           Case{"a/b", -1},  // the first a has no b; the second a's is not taken
           Case{"a[0]", 1},
           Case{"a[1]", 3},  // the second a, not the group named "a[1]"
           Case{"a[1]/b", 4},
           Case{"a[01]", 3},
           Case{"a[2]", -1},
           Case{"a[99999999999999999999]", -1},
           Case{"a\\[1]", 6},  // the escaped '[' is part of the name
           Case{"a[1", -1},    // a '[' that opens no index is part of the name
           Case{"a[x]", -1},
           Case{"a[]", -1},
           Case{"", 0},     // the group find() starts from
           Case{"[0]", 8},  // the first child with an empty name
           Case{"/", 9},    // two empty names
           Case{"[0]/[0]", 9},
           Case{"[1]", -1},
           Case{"a/", -1},
           Case{"x/y", -1},  // two names, x and y
           Case{"x\\/y", 5},
           Case{"\\x\\/\\y", 5},  // an escape before any character keeps it
           Case{"back\\\\slash", 7},
           Case{"back\\slash", -1},  // "\s" is the letter s
           Case{"a\\", -1},          // a lone escape at the end
           Case{"missing", -1},
           Case{"missing/b", -1},
       }) {
    const std::optional<Group> found = root.find(c.path);
    if (c.expected < 0) {
      EXPECT_FALSE(found) << c.path;
    } else {
      ASSERT_TRUE(found) << c.path;
      EXPECT_EQ(*found, walk[std::size_t(c.expected)]) << c.path;
    }
  }
  struct Written {
    int group;
    const char* path;
  };
  for (const Written& w : {Written{1, "a[0]"}, Written{2, "a[0]/c"}, Written{3, "a[1]"},
                           Written{4, "a[1]/b"}, Written{5, "x\\/y"}, Written{6, "a\\[1]"},
                           Written{7, "back\\\\slash"}, Written{0, ""}, Written{8, "[0]"},
                           Written{9, "[0]/[0]"}}) {
    EXPECT_EQ(walk[std::size_t(w.group)].path(), w.path);
  }
  EXPECT_EQ(root.child("x/y"), walk[5]);
  EXPECT_EQ(walk[1].attribute("k"), "first a");
  EXPECT_EQ(walk[2].find(""), walk[2]);
  EXPECT_EQ(walk[8].find("[0]"), walk[9]);
  EXPECT_EQ(walk[3].find("b"), walk[4]);
}

TEST(Children, ByNameSizesAndAlgorithms) {
  std::size_t groupsSeen = 0;
  for (const Sample& sample : samples()) {
    const Result<Document> document = Document::open(sample.binary, Reading::lenient);
    ASSERT_TRUE(document) << sample.name;
    for (const Group group : document->groups()) {
      ++groupsSeen;
      const ChildRange children = group.children();
      const std::vector<Group> all(children.begin(), children.end());
      EXPECT_EQ(children.size(), all.size()) << sample.name;
      EXPECT_EQ(children.empty(), all.empty()) << sample.name;
      for (const Group child : all) EXPECT_EQ(child.depth(), group.depth() + 1) << sample.name;
      EXPECT_EQ(group.attributeCount(),
                std::size_t(std::distance(group.attributes().begin(), group.attributes().end())));
      // For each name among the children and one that is none of them.
      std::vector<std::string> names{"\x01 none"};
      for (const Group child : all) names.emplace_back(child.name());
      for (const std::string& name : names) {
        std::vector<Group> expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [&](const Group& child) { return child.name() == name; });
        const ChildRange named = group.children(name);
        EXPECT_TRUE(std::equal(named.begin(), named.end(), expected.begin(), expected.end()))
            << sample.name << ": " << name;
        EXPECT_EQ(named.size(), expected.size()) << sample.name << ": " << name;
        EXPECT_EQ(named.empty(), expected.empty()) << sample.name << ": " << name;
        const std::optional<Group> first = group.child(name);
        EXPECT_EQ(first.has_value(), !expected.empty()) << sample.name << ": " << name;
        if (first) {
          EXPECT_EQ(*first, expected.front()) << sample.name << ": " << name;
        }
      }
    }
  }
  EXPECT_GE(groupsSeen, 300u);
}

TEST(Children, RangesWorkWithAlgorithmsOnTheExample) {
  const Result<std::string> binary = compile(readFile(fs::path(VELL_EXAMPLES_DIR) / "config.txt"));
  ASSERT_TRUE(binary);
  const Result<Document> document = Document::open(*binary);
  ASSERT_TRUE(document);
  const GroupRange groups = document->groups();
  EXPECT_EQ(std::count_if(groups.begin(), groups.end(),
                          [](const Group& group) { return group.name() == "enemy"; }),
            3);
  const auto deepest =
      std::max_element(groups.begin(), groups.end(),
                       [](const Group& a, const Group& b) { return a.depth() < b.depth(); });
  EXPECT_EQ((*deepest).depth(), 2u);
  EXPECT_EQ((*deepest).name(), "channel");
  const std::optional<Group> level = document->root().find("level");
  ASSERT_TRUE(level);
  const ChildRange enemies = level->children("enemy");
  EXPECT_EQ(enemies.size(), 3u);
  const auto bandit = std::find_if(enemies.begin(), enemies.end(), [](const Group& enemy) {
    return enemy.attribute("name") == std::optional<std::string_view>("bandit");
  });
  ASSERT_NE(bandit, enemies.end());
  EXPECT_EQ((*bandit).attribute("health"), std::optional<std::string_view>("60"));
  const AttributeRange attributes = (*bandit).attributes();
  EXPECT_TRUE(std::any_of(attributes.begin(), attributes.end(),
                          [](const Attribute& a) { return a.key == "damage"; }));
}

}  // namespace
}  // namespace vell
