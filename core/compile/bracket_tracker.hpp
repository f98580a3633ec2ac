#pragma once
// The groups of a text source followed by their opening and closing lines,
// as the reader takes them, and the line a bracket fault names. The reader,
// the checker and the outline each feed one; each keeps its own record of
// an open group (`Entry`) beside the lines.
//
// Which group was left without its closing line is told by the indentation:
// an opening line indented no deeper than the innermost open group, or a
// closing line indented less than it, shows that group was left open. The
// root is never named so: the bracket fault names its line anyway.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vell/fault.hpp"

namespace vell::detail {

template <class Entry>
class BracketTracker {
 public:
  struct Open {
    std::uint64_t openingLine;
    std::size_t indent;  // spaces in front of the opening line
    Entry entry;
  };
  // The first open group the indentation showed was left open.
  struct LeftOpen {
    Open group;
    std::size_t depth;       // 1 for a child of the root
    std::uint64_t shownOn;   // the line its closing line belongs before
  };

  // The groups open now; 0 before the root and after it has closed.
  std::size_t depth() const noexcept { return open_.size(); }
  Open& innermost() { return open_.back(); }
  // The groups open now, outermost first.
  const std::vector<Open>& openGroups() const noexcept { return open_; }
  const Open& innermost() const { return open_.back(); }

  // A group opened on `line`, as the next child of the innermost open group
  // (the root when none is).
  void open(std::uint64_t line, std::size_t indent, Entry entry) {
    if (!open_.empty()) noteLeftOpen(indent <= open_.back().indent, line);
    open_.push_back({line, indent, std::move(entry)});
  }

  // A closing line: closes the innermost open group, or, when none is open,
  // is a surplus line that unbalances the brackets (false then).
  bool close(std::uint64_t line, std::size_t indent) {
    if (open_.empty()) {
      if (surplusClosingLine_ == 0) surplusClosingLine_ = line;
      return false;
    }
    noteLeftOpen(indent < open_.back().indent, line);
    open_.pop_back();
    if (open_.empty()) rootClosedLine_ = line;
    return true;
  }

  // The fault of a group or attribute line on `line` after the root has
  // closed. It names the line that closed the root: the slip (a closing
  // line too many, an opening line without its `{`) lies there or above,
  // not on the line the fault shows on.
  Fault outsideRoot(std::uint64_t line) const {
    return Fault::atLineWithReason(FaultKind::bracketCount, line,
                                   rootClosedOn() + "; this line is outside it");
  }

  const std::optional<LeftOpen>& leftOpen() const noexcept { return leftOpen_; }
  bool hasSurplusClosingLine() const noexcept { return surplusClosingLine_ != 0; }

  // After the last line: the brackets do not balance. The fault names the
  // first surplus closing line, else the opening line of the group the
  // indentation first showed was left open, else that of the innermost
  // group left open.
  std::optional<Fault> unbalanced() const {
    if (surplusClosingLine_ != 0) {
      return Fault::atLineWithReason(FaultKind::bracketCount, surplusClosingLine_,
                                     rootClosedOn() + "; this closing line has no group to close");
    }
    if (open_.empty()) return std::nullopt;
    return Fault(FaultKind::bracketCount,
                 leftOpen_ ? leftOpen_->group.openingLine : open_.back().openingLine);
  }

 private:
  void noteLeftOpen(bool shows, std::uint64_t line) {
    if (shows && !leftOpen_ && open_.size() > 1) {
      leftOpen_ = LeftOpen{open_.back(), open_.size() - 1, line};
    }
  }

  std::string rootClosedOn() const {
    return "the root group closed at line " + std::to_string(rootClosedLine_);
  }

  std::vector<Open> open_;
  std::optional<LeftOpen> leftOpen_;
  std::uint64_t surplusClosingLine_ = 0;
  std::uint64_t rootClosedLine_ = 0;  // the closing line that closed the root
};

}  // namespace vell::detail
