// Code actions: a quick fix for each warning in the asked range that lint
// gives a mended line for, and formatting the whole file as a source action.
#include "features.hpp"
#include "vell/lint.hpp"

namespace vell::lsp {

namespace {

bool wanted(const Json& params, std::string_view kind) {
  const Json* only = nullptr;
  if (const auto context = params.find("context");
      context != params.end() && context->is_object()) {
    if (const auto found = context->find("only"); found != context->end() && found->is_array()) {
      only = &*found;
    }
  }
  if (!only) return true;
  for (const Json& entry : *only) {
    if (!entry.is_string()) continue;
    const std::string& base = entry.get_ref<const std::string&>();
    if (kind == base || (kind.substr(0, base.size()) == base && kind.size() > base.size() &&
                         kind[base.size()] == '.')) {
      return true;
    }
  }
  return false;
}

// The client's diagnostics on `line` (from 0) with lint's code, to name in the fix.
Json diagnosticsOn(const Json& params, std::uint64_t line, std::string_view code) {
  Json out = Json::array();
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object()) return out;
  const auto listed = context->find("diagnostics");
  if (listed == context->end() || !listed->is_array()) return out;
  for (const Json& diagnostic : *listed) {
    if (!diagnostic.is_object()) continue;
    const Json* start = diagnostic.contains("range") && diagnostic["range"].is_object() &&
                                diagnostic["range"].contains("start")
                            ? &diagnostic["range"]["start"]
                            : nullptr;
    if (!start || !start->is_object() || start->value("line", Json(-1)) != Json(line)) continue;
    if (diagnostic.value("code", Json()) == Json(code)) out.push_back(diagnostic);
  }
  return out;
}

// The mended line as a title names it: whole while its indentation is one a
// message writes out, else its content and the count of spaces.
std::string shownLine(const MendedLine& mended) {
  if (mended.indent <= kIndentWrittenOut) return "\"" + mended.text() + "\"";
  return "\"" + mended.content + "\" indented " + std::to_string(mended.indent) + " spaces";
}

}  // namespace

Json codeActions(const std::string& uri, const Document& document, PositionUnits units,
                 const Json& params) {
  Json actions = Json::array();
  const Json& range = params.at("range");
  const std::uint64_t first = positionFrom(range.at("start")).line;
  const std::uint64_t last = positionFrom(range.at("end")).line;
  if (wanted(params, "quickfix")) {
    const Result<Findings>& found = document.analysis.findings(document.text);
    if (found) {
      std::vector<const Warning*> mends;
      for (const Warning& warning : found->warnings) mends.push_back(&warning);
      // The fault's own line is mended too, though its diagnostic is the fault.
      if (found->fault && found->fault->line() - 1 >= first && found->fault->line() - 1 <= last) {
        if (const Warning* atFault = document.analysis.mendAtFault(document.text)) {
          mends.push_back(atFault);
        }
      }
      for (const Warning* mend : mends) {
        const Warning& warning = *mend;
        if (warning.replacement.empty() || warning.line == 0) continue;
        const std::uint64_t line = warning.line - 1;
        if (line < first || line > last) continue;
        const std::string_view content =
            withoutCarriageReturn(document.lines.line(document.text, std::size_t(line)));
        // Written out whole only for the lines asked about.
        Json edit{{"range", rangeJson(line, 0, line, unitsIn(content, content.size(), units))},
                  {"newText", warning.replacement.text()}};
        actions.push_back(
            Json{{"title", "Write " + shownLine(warning.replacement)},
                 {"kind", "quickfix"},
                 {"isPreferred", true},
                 {"diagnostics", diagnosticsOn(params, line, warningKindName(warning.kind))},
                 {"edit", Json{{"changes", Json{{uri, Json::array({std::move(edit)})}}}}}});
      }
    }
  }
  if (wanted(params, "source.fixAll.vell")) {
    std::string refusal;
    std::optional<Json> edits = formattingEdits(document, units, refusal);
    if (edits && !edits->empty()) {
      actions.push_back(Json{{"title", "Format the whole file as vell fmt does"},
                             {"kind", "source.fixAll.vell"},
                             {"edit", Json{{"changes", Json{{uri, std::move(*edits)}}}}}});
    }
  }
  return actions;
}

}  // namespace vell::lsp
