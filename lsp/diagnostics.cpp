// Diagnostics: what `vell check` reports for the text, each at its line and
// column, with the kind as its code.
#include "features.hpp"
#include "vell/lint.hpp"

namespace vell::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;

Json diagnostic(Json range, int severity, std::string_view code, std::string message) {
  return Json{{"range", std::move(range)},
              {"severity", severity},
              {"code", code},
              {"source", "vell"},
              {"message", std::move(message)}};
}

// As `vell check` words it after FILE:LINE:.
std::string faultMessage(const Fault& fault) {
  std::string message = fault.ownMessage();
  if (fault.position() != 0) message += " at byte " + std::to_string(fault.position());
  if (!fault.reason().empty()) message += " (" + fault.reason() + ")";
  return message;
}

}  // namespace

Json diagnostics(const Document& document, PositionUnits units) {
  Json out = Json::array();
  const Result<Findings>& found = document.analysis.findings(document.text);
  if (!found) {
    out.push_back(diagnostic(rangeJson(0, 0, 0, 0), kError, found.fault().kindName(),
                             found.fault().ownMessage()));
    return out;
  }
  const std::optional<Fault>& fault = found->fault;
  bool faultShown = !fault;
  for (const Warning& warning : found->warnings) {
    // In line order, the fault before the warnings of later lines.
    if (!faultShown && fault->line() != 0 && fault->line() < warning.line) {
      faultShown = true;
      out.push_back(diagnostic(rangeFromColumn(document, units, fault->line(), 1), kError,
                               fault->kindName(), faultMessage(*fault)));
    }
    std::string message = warning.message;
    if (warning.line == 0) message = "byte " + std::to_string(warning.position) + ": " + message;
    out.push_back(diagnostic(rangeFromColumn(document, units, warning.line, warning.column),
                             kWarning, warningKindName(warning.kind), std::move(message)));
  }
  if (!faultShown) {
    out.push_back(diagnostic(rangeFromColumn(document, units, fault->line(), 1), kError,
                             fault->kindName(), faultMessage(*fault)));
  }
  return out;
}

}  // namespace vell::lsp
