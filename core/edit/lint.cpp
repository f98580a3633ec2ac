// vell::lint and vell::format: the text source checked line by line, and the
// lines a plain slip spoils rewritten as they evidently mean.
#include <new>

#include "text_check.hpp"
#include "vell/lint.hpp"

namespace vell {

bool formatMends(WarningKind kind) {
  return kind == WarningKind::indentation || kind == WarningKind::separator ||
         kind == WarningKind::terminator;
}

Result<std::vector<Warning>> lint(std::string_view text) {
  try {
    std::vector<Warning> warnings;
    detail::TextCheck check(text);
    detail::SourceLine line;
    std::optional<detail::LineFinding> finding;
    while (check.next(line, finding)) {
      if (!finding) continue;
      warnings.push_back(
          Warning{finding->kind, line.number, finding->column, 0, std::move(finding->message)});
    }
    return warnings;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Result<std::string> format(std::string_view text) {
  try {
    std::string out;
    detail::TextCheck check(text);
    detail::SourceLine line;
    std::optional<detail::LineFinding> finding;
    std::string_view lineEnd = "\n";
    std::size_t copied = 0;  // the text before this is in `out`
    while (check.next(line, finding)) {
      if (line.number == 1 && line.end > line.begin && text[line.end - 1] == '\r') {
        lineEnd = "\r\n";
      }
      if (!finding || !formatMends(finding->kind)) continue;
      if (out.empty()) out.reserve(text.size() + text.size() / 8);
      out.append(text.substr(copied, line.begin - copied));
      out += finding->mended;
      if (line.endsInLineFeed) out += lineEnd;
      copied = line.endsInLineFeed ? line.end + 1 : line.end;
    }
    if (auto fault = check.structureFault()) return *fault;
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
