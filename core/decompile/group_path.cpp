// Paths that name one group: names joined by '/', each step optionally
// "[n]" for the n-th sibling of that name, '\' escaping the next character.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vell/document.hpp"

namespace vell {

namespace {

constexpr char kEscape = '\\';
constexpr char kSeparator = '/';
constexpr char kIndexOpen = '[';
constexpr char kIndexClose = ']';

// One step of a path: the name as written (escapes still in it) and which of
// the children of that name it takes.
struct Step {
  std::string_view written;
  std::uint64_t index = 0;
};

// True when `written`, read with its escapes, spells `name`.
bool spells(std::string_view written, std::string_view name) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == kEscape) ++i;  // a step never ends in a lone escape
    if (at == name.size() || name[at] != written[i]) return false;
    ++at;
  }
  return at == name.size();
}

// The index of a step that ends in "[digits]" after its unescaped '[' at
// `open`; none when the rest is not that form or the number overflows.
std::optional<std::uint64_t> indexAfter(std::string_view step, std::size_t open) {
  if (step.size() < open + 3 || step.back() != kIndexClose) return std::nullopt;
  std::uint64_t index = 0;
  for (std::size_t i = open + 1; i + 1 < step.size(); ++i) {
    const char c = step[i];
    if (c < '0' || c > '9') return std::nullopt;
    // No group has 2^32 siblings: a larger number names nothing.
    if (index > 0xFFFFFFFFu) return std::nullopt;
    index = index * 10 + std::uint64_t(c - '0');
  }
  return index;
}

// Takes the first step off `path`; none when it ends in a lone escape.
std::optional<Step> takeStep(std::string_view& path, bool& last) {
  std::size_t end = 0;
  std::size_t open = std::string_view::npos;  // the last unescaped '['
  while (end < path.size() && path[end] != kSeparator) {
    if (path[end] == kEscape) {
      if (end + 1 == path.size()) return std::nullopt;
      ++end;
    } else if (path[end] == kIndexOpen) {
      open = end;
    }
    ++end;
  }
  const std::string_view step = path.substr(0, end);
  last = end == path.size();
  path.remove_prefix(last ? end : end + 1);
  if (open != std::string_view::npos) {
    if (const std::optional<std::uint64_t> index = indexAfter(step, open)) {
      return Step{step.substr(0, open), *index};
    }
  }
  return Step{step, 0};
}

void appendEscaped(std::string& path, std::string_view name) {
  for (const char c : name) {
    if (c == kEscape || c == kSeparator || c == kIndexOpen) path += kEscape;
    path += c;
  }
}

}  // namespace

std::optional<Group> Group::find(std::string_view path) const noexcept {
  Group at = *this;
  if (path.empty()) return at;  // the empty path names the group itself
  bool last = false;
  while (!last) {
    const std::optional<Step> step = takeStep(path, last);
    if (!step) return std::nullopt;
    std::uint64_t skip = step->index;
    std::optional<Group> next;
    for (const Group child : at.children()) {
      if (spells(step->written, child.name()) && skip-- == 0) {
        next = child;
        break;
      }
    }
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

std::string Group::path() const {
  std::string path;
  // Each step from the group up to the root, put in order at the end.
  std::vector<std::string> steps;
  for (std::optional<Group> at = *this; at && at->parent(); at = at->parent()) {
    const Group parent = *at->parent();
    std::size_t before = 0;
    std::size_t named = 0;
    for (const Group sibling : parent.children(at->name())) {
      if (sibling == *at) before = named;
      ++named;
    }
    std::string step;
    appendEscaped(step, at->name());
    // An empty name is always written with its index, so that no path but
    // the root's own is empty.
    if (named > 1 || at->name().empty()) step += "[" + std::to_string(before) + "]";
    steps.push_back(std::move(step));
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (!path.empty() || step != steps.rbegin()) path += kSeparator;
    path += *step;
  }
  return path;
}

}  // namespace vell
