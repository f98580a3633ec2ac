// Document symbols: the group tree as the reader builds it, each group over
// the lines from its opening line to its closing line, its attributes as
// properties. Nesting deeper than kMaxSymbolDepth is laid flat at that depth,
// so that no text nests the answer past what a JSON reader takes.
#include <algorithm>

#include "features.hpp"
#include "vell/outline.hpp"

namespace vell::lsp {

namespace {

constexpr std::size_t kMaxSymbolDepth = 64;
constexpr int kSymbolObject = 19;
constexpr int kSymbolProperty = 7;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string shownName(const std::string& name, const char* empty) {
  return name.empty() ? empty : name;
}

Json lineRange(const Document& document, PositionUnits units, std::uint64_t first,
               std::uint64_t last) {
  const std::string_view content =
      withoutCarriageReturn(document.lines.line(document.text, std::size_t(last)));
  return rangeJson(first, 0, last, unitsIn(content, content.size(), units));
}

}  // namespace

Json documentSymbols(const Document& document, PositionUnits units) {
  const Result<Outline>& found = document.analysis.outline(document.text);
  if (!found || found->groups.empty()) return Json::array();
  const Outline& tree = *found;
  const std::size_t count = tree.groups.size();
  const std::uint64_t lastLine = tree.lines.empty() ? 0 : tree.lines.size() - 1;

  // Each group's place in the answer: its parent, or the ancestor at the deepest kept level.
  std::vector<std::size_t> shownParent(count, kNone);
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t parent = tree.groups[i].parent;
    shownParent[i] = tree.groups[parent].depth + 1 < kMaxSymbolDepth ? parent : shownParent[parent];
  }
  // Children in line order: attributes and groups, by line.
  std::vector<std::vector<std::pair<std::uint64_t, Json>>> children(count);
  for (const OutlineAttribute& attribute : tree.attributes) {
    const std::uint64_t line = attribute.line - 1;
    Json range = lineRange(document, units, line, line);
    children[attribute.group].emplace_back(line,
                                           Json{{"name", shownName(attribute.key, "(empty key)")},
                                                {"detail", attribute.value},
                                                {"kind", kSymbolProperty},
                                                {"range", range},
                                                {"selectionRange", range}});
  }
  Json root;
  // A child's index is above its parent's: the deepest are done first.
  for (std::size_t i = count; i-- > 0;) {
    const OutlineGroup& group = tree.groups[i];
    const std::uint64_t first = group.line - 1;
    const std::uint64_t last = group.closingLine != 0 ? group.closingLine - 1 : lastLine;
    std::vector<std::pair<std::uint64_t, Json>>& mine = children[i];
    std::stable_sort(mine.begin(), mine.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json list = Json::array();
    for (auto& [line, node] : mine) list.push_back(std::move(node));
    mine.clear();
    mine.shrink_to_fit();
    Json node{{"name", shownName(group.name, "(empty name)")},
              {"kind", kSymbolObject},
              {"range", lineRange(document, units, first, last)},
              {"selectionRange", lineRange(document, units, first, first)},
              {"children", std::move(list)}};
    if (shownParent[i] == kNone) {
      root = std::move(node);
    } else {
      children[shownParent[i]].emplace_back(first, std::move(node));
    }
  }
  return Json::array({std::move(root)});
}

Json foldingRanges(const Document& document) {
  Json out = Json::array();
  const Result<Outline>& found = document.analysis.outline(document.text);
  if (!found) return out;
  const std::uint64_t lastLine = found->lines.empty() ? 0 : found->lines.size() - 1;
  for (const OutlineGroup& group : found->groups) {
    const std::uint64_t start = group.line - 1;
    // The closing line stays in sight.
    const std::uint64_t end = group.closingLine != 0 ? group.closingLine - 2 : lastLine;
    if (group.closingLine != 0 && group.closingLine < group.line + 2) continue;
    if (end <= start) continue;
    out.push_back(Json{{"startLine", start}, {"endLine", end}});
  }
  return out;
}

}  // namespace vell::lsp
