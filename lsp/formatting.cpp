// Formatting: the lines `vell fmt` rewrites, each replaced whole. format
// keeps every line where it is, so old and new text pair up line by line.
#include "features.hpp"
#include "vell/lint.hpp"

namespace vell::lsp {

namespace {

// Lines with their line feeds.
std::vector<std::string_view> linesWithEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t feed = text.find('\n', at);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

}  // namespace

std::optional<Json> formattingEdits(const Document& document, PositionUnits units,
                                    std::string& refusal) {
  const Result<std::string>& formatted = document.analysis.formatted(document.text);
  if (!formatted) {
    const Fault& fault = formatted.fault();
    // In the server's own words; the diagnostics carry the fault's message.
    refusal = "vell fmt leaves this text alone: ";
    refusal += fault.kind() == FaultKind::bracketCount ? std::string("its brackets do not balance")
                                                       : fault.ownMessage();
    if (!fault.reason().empty()) refusal += " (" + fault.reason() + ")";
    if (fault.line() != 0) refusal += " (see line " + std::to_string(fault.line()) + ")";
    return std::nullopt;
  }
  Json edits = Json::array();
  if (*formatted == document.text) return edits;
  const std::vector<std::string_view> before = linesWithEnds(document.text);
  const std::vector<std::string_view> after = linesWithEnds(*formatted);
  if (before.size() != after.size()) {
    // Not expected; the whole text then.
    const std::size_t last = document.lines.count() - 1;
    const std::string_view lastLine = document.lines.line(document.text, last);
    edits.push_back(
        Json{{"range", rangeJson(0, 0, last, unitsIn(lastLine, lastLine.size(), units))},
             {"newText", *formatted}});
    return edits;
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const bool ended = !before[i].empty() && before[i].back() == '\n';
    Json range = ended ? rangeJson(i, 0, i + 1, 0)
                       : rangeJson(i, 0, i, unitsIn(before[i], before[i].size(), units));
    edits.push_back(Json{{"range", std::move(range)}, {"newText", after[i]}});
  }
  return edits;
}

}  // namespace vell::lsp
