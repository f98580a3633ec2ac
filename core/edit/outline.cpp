// vell::outline: the text source walked as the reader walks it, keeping
// where each group and attribute stands instead of building the tree.
#include "vell/outline.hpp"

#include <new>

#include "compile/bracket_tracker.hpp"
#include "compile/text_reader.hpp"
#include "line_check.hpp"
#include "source_lines.hpp"

namespace vell {

namespace {

// Stands for "no index" in a line or a parent. As the largest std::size_t it fails the bounds test
// in groupPath(), so a root's parent ends that loop without a test of its own.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Each call for a line adds exactly one entry to out_.lines, on every branch, so entry n - 1
// describes line n. rootLine() must come first, as it opens the group the later lines hang from.
// Once stopped_ is set, later lines are still recorded, but as unread.
class OutlineWalk {
 public:
  explicit OutlineWalk(Outline& out) : out_(out) {}

  void rootLine(std::string_view text) {
    const std::size_t brace = text.find('{');
    if (brace == std::string_view::npos || brace == 0) {
      stopped_ = true;
      add(LineRole::unread, kNone);
      return;
    }
    detail::splitFirstWord(text);  // the keyword, never compared
    // The first call has cut the keyword off the view, so this one yields the name.
    openGroup(std::string(detail::splitFirstWord(text)), 1, 0);
    // openGroup() records each group's line as opening; the root's role is put right afterwards.
    out_.lines.back().role = LineRole::root;
  }

  void line(std::uint64_t number, std::string_view text) {
    if (stopped_) return add(LineRole::unread, kNone);
    const detail::LineClass kind = detail::classifyLine(text);
    const std::size_t depth = brackets_.depth();
    switch (kind.kind) {
      case detail::LineKind::opening: {
        if (depth == 0 || text.size() < detail::kIndentPerLevel * depth) return stop();
        return openGroup(std::string(detail::childGroupName(text, depth)), number,
                         detail::leadingSpaces(text));
      }
      case detail::LineKind::closing: {
        // A surplus closing line is unread but does not stop the walk. The next opening or
        // attribute line does, since it also finds depth 0.
        if (depth == 0) return add(LineRole::unread, kNone);
        // The group is looked up before close(), after which the innermost group would be its
        // parent.
        const std::size_t group = brackets_.innermost().entry;
        out_.groups[group].closingLine = number;
        add(LineRole::closing, group);
        brackets_.close(number, detail::leadingSpaces(text));
        return;
      }
      case detail::LineKind::attribute: {
        detail::AttributeCut cut;
        // Depth 0 is tested first because depth - 1, the owner's depth, would wrap round. A true
        // result from cutAttribute() means the line cannot be cut, and the walk stops there.
        if (depth == 0 || detail::cutAttribute(text, depth - 1, kind.equalsAt, cut)) {
          return stop();
        }
        add(LineRole::attribute, out_.attributes.size());
        out_.attributes.push_back({std::string(cut.key), std::string(cut.value), number,
                                   brackets_.innermost().entry});
        return;
      }
      case detail::LineKind::other:
        return add(detail::startsAsNote(text) ? LineRole::note : LineRole::ignored, kNone);
    }
  }

 private:
  void add(LineRole role, std::size_t index) { out_.lines.push_back({role, index}); }

  // Compiling stops at this line: nothing after it is read.
  void stop() {
    stopped_ = true;
    add(LineRole::unread, kNone);
  }

  void openGroup(std::string name, std::uint64_t line, std::size_t indent) {
    const std::size_t depth = brackets_.depth();
    const std::size_t parent = depth == 0 ? kNone : brackets_.innermost().entry;
    // The size before the push is the index the new group is about to get; after the push the same
    // index is size() - 1.
    add(LineRole::opening, out_.groups.size());
    // The closing line stays 0 until one is met, so 0 marks a group left open. The depth is taken
    // before opening, which gives the root 0.
    out_.groups.push_back({std::move(name), line, 0, depth, parent});
    brackets_.open(line, indent, out_.groups.size() - 1);
  }

  Outline& out_;
  detail::BracketTracker<std::size_t> brackets_;  // each open group's index in out_.groups
  bool stopped_ = false;
};

}  // namespace

// A malformed text is no failure here: its lines come back as unread, and an empty text gives an
// empty outline. Running out of memory is the one fault returned.
Result<Outline> outline(std::string_view text) {
  try {
    Outline out;
    OutlineWalk walk(out);
    detail::SourceLines lines(text);
    detail::SourceLine line;
    while (lines.next(line)) {
      if (line.number == 1) {
        walk.rootLine(line.text);
      } else {
        walk.line(line.number, line.text);
      }
    }
    return out;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::vector<std::string> groupPath(const Outline& outline, std::size_t group) {
  std::vector<std::string> path;
  // Climbs from the group to the root, putting each name in front: if group 2 has parent 1 and
  // that has parent 0, the path reads 0, 1, 2. An index past the groups gives an empty path.
  for (std::size_t at = group; at < outline.groups.size(); at = outline.groups[at].parent) {
    path.insert(path.begin(), outline.groups[at].name);
  }
  return path;
}

}  // namespace vell
