/*
 * Walks the lines once, keeping a stack of open groups so that each line is checked at its true
 * depth. Every call to next() moves the stack and may record the first structural fault, which
 * later calls do not replace. The walk goes on past most faults so that findings further down are
 * still given. structureFault() and leftOpenWarning() read the state the walk leaves behind, so
 * they hold only once next() has returned false.
 */
#include "text_check.hpp"

#include "compile/text_reader.hpp"

namespace vell::detail {

bool TextCheck::next(SourceLine& line, std::optional<LineFinding>& finding) {
  finding.reset();
  closedDepth_.reset();
  if (!lines_.next(line)) return false;
  lineCount_ = line.number;
  const std::string_view text = line.text;
  if (line.number == 1) {
    const std::size_t brace = text.find('{');
    if (brace == std::string_view::npos || brace == 0) {
      firstFault_ = Fault(FaultKind::firstLine, 1);
      return true;
    }
    std::string_view words = text;
    splitFirstWord(words);  // the keyword
    brackets_.open(1, 0, std::string(splitFirstWord(words)));
    finding = checkRootLine(text);
    return true;
  }
  // Lines are still handed out after a bad first line, so a caller can copy them, but they carry
  // no finding.
  if (firstFault_ && firstFault_->kind() == FaultKind::firstLine) {
    // No root: nothing is read after line 1.
    return true;
  }
  const LineClass kind = classifyLine(text);
  switch (kind.kind) {
    case LineKind::opening: {
      const std::size_t depth = brackets_.depth();
      if (depth == 0) {
        if (!firstFault_) firstFault_ = brackets_.outsideRoot(line.number);
        return true;
      }
      finding = checkOpeningLine(text, depth);
      // A line too short for its depth has no name to cut out. The group is opened all the same,
      // with an empty name, so that its closing line does not close the parent instead.
      std::string name =
          text.size() >= kIndentPerLevel * depth ? std::string(childGroupName(text, depth)) : "";
      brackets_.open(line.number, leadingSpaces(text), std::move(name));
      return true;
    }
    case LineKind::closing:
      if (brackets_.depth() != 0) {
        // The opening line must be read before close() takes the group off the stack.
        finding = checkClosingLine(text, brackets_.innermost().openingLine);
      }
      // Once the group is gone, depth() counts the groups around it, which is its own depth:
      // closing a child of the root leaves 1.
      if (brackets_.close(line.number, leadingSpaces(text))) closedDepth_ = brackets_.depth();
      return true;
    case LineKind::attribute:
      if (brackets_.depth() == 0) {
        if (!firstFault_) firstFault_ = brackets_.outsideRoot(line.number);
        return true;
      }
      finding = checkAttributeLine(text, brackets_.depth() - 1, kind.equalsAt);
      return true;
    case LineKind::other: finding = checkOtherLine(text); return true;
  }
  return true;
}

// A fault met at a line goes before an imbalance, which is known only at the end.
std::optional<Fault> TextCheck::structureFault() const {
  if (lineCount_ == 0) return Fault(FaultKind::textBlank);
  if (firstFault_) return firstFault_;
  return brackets_.unbalanced();
}

std::optional<Warning> TextCheck::leftOpenWarning() const {
  // Only where the open groups are what keeps the brackets from balancing.
  if (lineCount_ == 0 || firstFault_ || brackets_.hasSurplusClosingLine() ||
      brackets_.depth() == 0) {
    return std::nullopt;
  }
  const auto& leftOpen = brackets_.leftOpen();
  const auto& group = leftOpen ? leftOpen->group : brackets_.innermost();
  // depth() counts the open group itself, hence the - 1: a child of the root left open at the end
  // has depth() 2 and is closed at one level of indentation.
  const std::size_t depth = leftOpen ? leftOpen->depth : brackets_.depth() - 1;
  const std::uint64_t indent = std::uint64_t(kIndentPerLevel) * depth;
  // Past the indentation a message writes out, its count.
  const std::string closing =
      indent <= kIndentWrittenOut
          ? "`" + std::string(std::size_t(indent), ' ') + std::string(kClosing) + "`"
          : "`" + std::string(kClosing) + "` indented " + std::to_string(kIndentPerLevel) + " x " +
                std::to_string(depth) + " spaces";
  std::string message = std::string(depth == 0 ? "the root group `" : "group `") + group.entry +
                        "` opened on line " + std::to_string(group.openingLine) +
                        " is never closed: add " + closing + " ";
  message +=
      leftOpen ? "before line " + std::to_string(leftOpen->shownOn) : std::string("at the end");
  return Warning{
      WarningKind::leftOpen, group.openingLine, group.indent + 1, 0, std::move(message), {}};
}

}  // namespace vell::detail
