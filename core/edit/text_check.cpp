#include "text_check.hpp"

#include "compile/text_reader.hpp"

namespace vell::detail {

bool TextCheck::next(SourceLine& line, std::optional<LineFinding>& finding) {
  finding.reset();
  if (!lines_.next(line)) return false;
  lineCount_ = line.number;
  const std::string_view text = line.text;
  if (line.number == 1) {
    const std::size_t brace = text.find('{');
    if (brace == std::string_view::npos || brace == 0) {
      firstFault_ = Fault(FaultKind::firstLine, 1);
      return true;
    }
    open_.push_back({1, 0});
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
      finding = checkOpeningLine(text, open_.size());
      const std::size_t indent = leadingSpaces(text);
      noteLeftOpen(openingShowsLeftOpen(indent, open_.back().indent));
      open_.push_back({line.number, indent});
      return true;
    }
    case LineKind::closing:
      if (open_.empty()) {
        if (surplusClosingLine_ == 0) surplusClosingLine_ = line.number;
        return true;
      }
      finding = checkClosingLine(text, open_.back().openingLine);
      noteLeftOpen(closingShowsLeftOpen(leadingSpaces(text), open_.back().indent));
      open_.pop_back();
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

void TextCheck::noteLeftOpen(bool shows) {
  if (shows && leftOpenLine_ == 0 && open_.size() > 1) leftOpenLine_ = open_.back().openingLine;
}

std::optional<Fault> TextCheck::structureFault() const {
  if (lineCount_ == 0) return Fault(FaultKind::textBlank);
  if (firstFault_) return firstFault_;
  if (surplusClosingLine_ != 0) return Fault(FaultKind::bracketCount, surplusClosingLine_);
  if (!open_.empty()) {
    return Fault(FaultKind::bracketCount,
                 leftOpenLine_ != 0 ? leftOpenLine_ : open_.back().openingLine);
  }
  return std::nullopt;
}

}  // namespace vell::detail
