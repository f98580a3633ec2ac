#pragma once
// The open documents, by URI, as the client last sent them: whole on
// opening, then changed in place by each edit (a range and its new text) or
// replaced whole, each with the analysis of its current version.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "analysis.hpp"
#include "json_rpc.hpp"
#include "text_positions.hpp"

namespace vell::lsp {

struct Document {
  std::string text;
  std::int64_t version = 0;
  TextLines lines;
  // A cache: made by the features that read it, cleared by every change.
  mutable Analysis analysis;
};

// An edit as the client sends it: `range` absent replaces the whole text.
struct TextChange {
  std::optional<std::pair<Position, Position>> range;
  std::string text;
};

class DocumentStore {
 public:
  void open(const std::string& uri, std::string text, std::int64_t version);
  // Applies the changes in order; false when the document is not open.
  bool change(const std::string& uri, const std::vector<TextChange>& changes, std::int64_t version,
              PositionUnits units);
  void close(const std::string& uri);
  const Document* find(const std::string& uri) const;

 private:
  std::map<std::string, Document, std::less<>> documents_;
};

// The protocol's Position and Range.
Position positionFrom(const Json& position);
Json positionJson(std::uint64_t line, std::uint64_t character);
Json rangeJson(std::uint64_t startLine, std::uint64_t startCharacter, std::uint64_t endLine,
               std::uint64_t endCharacter);
// TextDocumentContentChangeEvent.
TextChange changeFrom(const Json& change);

}  // namespace vell::lsp
