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
    open_.push_back({1, 0, std::string(splitFirstWord(words))});
    finding = checkRootLine(text);
    return true;
  }
  if (firstFault_ && firstFault_->kind() == FaultKind::firstLine) {
    // No root: nothing is read after line 1.
    return true;
  }
  const LineClass kind = classifyLine(text);
  switch (kind.kind) {
    case LineKind::opening: {
      if (open_.empty()) {
        if (!firstFault_) firstFault_ = Fault(FaultKind::bracketCount, line.number);
        return true;
      }
      const std::size_t depth = open_.size();
      finding = checkOpeningLine(text, depth);
      const std::size_t indent = leadingSpaces(text);
      noteLeftOpen(openingShowsLeftOpen(indent, open_.back().indent), line.number);
      std::string name =
          text.size() >= kIndentPerLevel * depth ? std::string(childGroupName(text, depth)) : "";
      open_.push_back({line.number, indent, std::move(name)});
      return true;
    }
    case LineKind::closing:
      if (open_.empty()) {
        if (surplusClosingLine_ == 0) surplusClosingLine_ = line.number;
        return true;
      }
      finding = checkClosingLine(text, open_.back().openingLine);
      noteLeftOpen(closingShowsLeftOpen(leadingSpaces(text), open_.back().indent), line.number);
      open_.pop_back();
      closedDepth_ = open_.size();
      return true;
    case LineKind::attribute:
      if (open_.empty()) {
        if (!firstFault_) firstFault_ = Fault(FaultKind::bracketCount, line.number);
        return true;
      }
      finding = checkAttributeLine(text, open_.size() - 1, kind.equalsAt);
      return true;
    case LineKind::other: finding = checkOtherLine(text); return true;
  }
  return true;
}

void TextCheck::noteLeftOpen(bool shows, std::uint64_t line) {
  if (shows && !leftOpen_ && open_.size() > 1) {
    leftOpen_ = LeftOpen{open_.back(), open_.size() - 1, line};
  }
}

std::optional<Fault> TextCheck::structureFault() const {
  if (lineCount_ == 0) return Fault(FaultKind::textBlank);
  if (firstFault_) return firstFault_;
  if (surplusClosingLine_ != 0) return Fault(FaultKind::bracketCount, surplusClosingLine_);
  if (!open_.empty()) {
    return Fault(FaultKind::bracketCount,
                 leftOpen_ ? leftOpen_->group.openingLine : open_.back().openingLine);
  }
  return std::nullopt;
}

std::optional<Warning> TextCheck::leftOpenWarning() const {
  // Only where the open groups are what keeps the brackets from balancing.
  if (lineCount_ == 0 || firstFault_ || surplusClosingLine_ != 0 || open_.empty()) {
    return std::nullopt;
  }
  const OpenGroup& group = leftOpen_ ? leftOpen_->group : open_.back();
  const std::size_t depth = leftOpen_ ? leftOpen_->depth : open_.size() - 1;
  const std::string closing = std::string(kIndentPerLevel * depth, ' ') + std::string(kClosing);
  std::string message = std::string(depth == 0 ? "the root group `" : "group `") + group.name +
                        "` opened on line " + std::to_string(group.openingLine) +
                        " is never closed: add `" + closing + "` ";
  message += leftOpen_ ? "before line " + std::to_string(leftOpen_->shownOn)
                       : std::string("at the end");
  return Warning{WarningKind::leftOpen, group.openingLine, group.indent + 1, 0, std::move(message),
                 {}};
}

}  // namespace vell::detail
