#pragma once
// The language features, one file each, every one a thin view of a library
// call on the document's text: the check (diagnostics), format (formatting,
// the whole-file action), lint's mended lines (quick fixes) and the outline
// (symbols, folding ranges, hover).

#include <optional>
#include <string>

#include "documents.hpp"
#include "json_rpc.hpp"

namespace vell::lsp {

// PublishDiagnosticsParams.diagnostics: the fault and every warning `vell check` gives.
Json diagnostics(const Document& document, PositionUnits units);

// TextEdit[] that turn the text into what `vell fmt` writes; nullopt, with
// `refusal` set, when format refuses the text.
std::optional<Json> formattingEdits(const Document& document, PositionUnits units,
                                    std::string& refusal);

// CodeAction[] for CodeActionParams: a quick fix for each warning in the
// range that has a mended line, and formatting the whole file.
Json codeActions(const std::string& uri, const Document& document, PositionUnits units,
                 const Json& params);

// DocumentSymbol[]: the group tree, attributes as properties.
Json documentSymbols(const Document& document, PositionUnits units);

// FoldingRange[]: one for each group that spans more than its opening line.
Json foldingRanges(const Document& document);

// Hover for a line: its group path and what the reader takes from it; null
// past the text.
Json hover(const Document& document, PositionUnits units, Position position);

// The range of reader line `line` (from 1) from reader column `column`
// (from 1; the reader drops carriage returns) to the end of its content.
Json rangeFromColumn(const Document& document, PositionUnits units, std::uint64_t line,
                     std::uint64_t column);

}  // namespace vell::lsp
