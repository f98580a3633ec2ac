#include "path_hint.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "error_output.hpp"

namespace vell::tool {

namespace {

// Where the first step of `path` ends: its first unescaped '/' or its end.
std::size_t stepEnd(std::string_view path) {
  std::size_t i = 0;
  while (i < path.size() && path[i] != '/') i += path[i] == '\\' ? 2 : 1;
  return std::min(i, path.size());
}

// The longest leading part of `path` (whole steps, up to an unescaped '/')
// that still names a group, to say where a path stops leading anywhere.
std::string_view foundPart(const Group& root, std::string_view path) {
  std::string_view found;
  for (std::size_t end = stepEnd(path); end < path.size();
       end += 1 + stepEnd(path.substr(end + 1))) {
    if (!root.find(path.substr(0, end))) break;
    found = path.substr(0, end);
  }
  return found;
}

// One step as find() reads it: the name with its escapes taken out, and
// the index of a final "[digits]" (0 without one).
struct ReadStep {
  std::string name;
  std::uint64_t index = 0;
  bool indexed = false;
};

ReadStep readStep(std::string_view step) {
  ReadStep read;
  std::size_t open = std::string_view::npos;  // in `read.name`, the last unescaped '['
  for (std::size_t i = 0; i < step.size(); ++i) {
    if (step[i] == '\\' && i + 1 < step.size()) {
      read.name += step[++i];
      continue;
    }
    if (step[i] == '[') open = read.name.size();
    read.name += step[i];
  }
  if (open == std::string_view::npos || read.name.size() < open + 3 || read.name.back() != ']') {
    return read;
  }
  std::uint64_t index = 0;
  for (std::size_t i = open + 1; i + 1 < read.name.size(); ++i) {
    const char c = read.name[i];
    if (c < '0' || c > '9' || index > 0xFFFFFFFFu) return read;
    index = index * 10 + std::uint64_t(c - '0');
  }
  read.name.resize(open);
  read.index = index;
  read.indexed = true;
  return read;
}

// The step no child answers to, in words: "[n]" alone is the n-th child
// with an empty name, as "" is the first.
std::string missingChild(std::string_view step) {
  const bool indexOnly = step.size() >= 3 && step.front() == '[' && step.back() == ']' &&
                         step.find_first_not_of("0123456789", 1) == step.size() - 1;
  if (step.empty() || (indexOnly && step.find_first_not_of('0', 1) == step.size() - 1)) {
    return "with an empty name";
  }
  if (indexOnly) return shown(step) + " with an empty name";
  return shown(step);
}

// Names longer than this, and children past this many, are not compared
// for a near miss: the hint stays cheap on any file.
constexpr std::size_t kComparedNameBytes = 64;
constexpr std::size_t kComparedChildren = 100000;

char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The edit distance between `a` and `b` (letters compared without case),
// both at most kComparedNameBytes long.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t same = lowered(a[i - 1]) == lowered(b[j - 1]) ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + same});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The child of `parent` whose name is nearest `name` (a slip of case or of
// up to two letters, never most of the name), if any.
std::optional<Group> nearMiss(const Group& parent, std::string_view name) {
  if (name.size() > kComparedNameBytes) return std::nullopt;
  std::optional<Group> best;
  std::size_t bestDistance = std::min<std::size_t>(2, (name.size() - 1) / 2) + 1;
  std::size_t compared = 0;
  for (const Group child : parent.children()) {
    if (++compared > kComparedChildren) break;
    const std::string_view other = child.name();
    if (other.size() > kComparedNameBytes || other == name) continue;
    const std::size_t apart = distance(name, other);
    if (apart < bestDistance) {
      bestDistance = apart;
      best = child;
    }
  }
  return best;
}

// How many children of `parent` are named `name`, up to `most`.
std::uint64_t countNamed(const Group& parent, std::string_view name, std::uint64_t most) {
  std::uint64_t count = 0;
  for (const Group child : parent.children(name)) {
    (void)child;
    if (++count == most) break;
  }
  return count;
}

constexpr std::string_view kIndexHint = "name[n] is the n-th child of that name, from 0";

}  // namespace

std::string missingPathReason(const Group& root, std::string_view path) {
  const std::string_view found = foundPart(root, path);
  const std::string_view rest = path.substr(found.empty() ? 0 : found.size() + 1);
  const std::string_view missing = rest.substr(0, stepEnd(rest));
  const Group parent = found.empty() ? root : *root.find(found);
  std::string reason = (found.empty() ? std::string("the root") : shown(found)) + " has no child " +
                       missingChild(missing) + "; ";
  const ReadStep step = readStep(missing);

  // "game/window" where the root is game: the path was written from above it.
  if (found.empty() && !step.indexed && !step.name.empty() && step.name == root.name()) {
    const std::string_view below =
        missing.size() < path.size() ? path.substr(missing.size() + 1) : std::string_view();
    reason += "paths start below the root " + shown(root.name());
    if (below.empty()) return reason + ", which the empty path names";
    if (root.find(below)) return reason + ": did you mean " + shown(below) + "?";
    return reason;
  }
  // "level/enemy[3]" where there are three: the index is past the last.
  if (step.indexed) {
    const std::uint64_t named = countNamed(parent, step.name, step.index + 1);
    if (named != 0) {
      return reason + std::string(kIndexHint) + ", and " +
             (found.empty() ? std::string("the root") : shown(found)) + " has " +
             std::to_string(named) +
             (step.name.empty() ? std::string(" with an empty name")
                                : " named " + shown(step.name));
    }
  }
  if (!step.name.empty()) {
    if (const std::optional<Group> near = nearMiss(parent, step.name)) {
      return reason + "did you mean " + shown(near->path()) + "?";
    }
  }
  return reason + std::string(kIndexHint);
}

}  // namespace vell::tool
