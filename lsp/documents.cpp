/*
 * Keeps the text of every open document in step with the client's edits, and converts the
 * protocol's positions, ranges and edits from JSON, the first two also back into it. changeFrom
 * yields the TextChange that DocumentStore::change applies to the stored text. Text, line table
 * and cached analysis belong together: whoever alters the text must renew the line table before
 * the next offset is looked up, and clear the analysis before anyone reads it.
 */
#include "documents.hpp"

#include <algorithm>
#include <utility>

namespace vell::lsp {

void DocumentStore::open(const std::string& uri, std::string text, std::int64_t version) {
  // A URI that is already open has its entry reused and overwritten.
  Document& document = documents_[uri];
  document.text = std::move(text);
  document.version = version;
  document.lines = TextLines(document.text);
  document.analysis.clear();
}

bool DocumentStore::change(const std::string& uri, const std::vector<TextChange>& changes,
                           std::int64_t version, PositionUnits units) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  Document& document = found->second;
  // Each range counts in the text as the earlier changes left it, so the line table is brought up
  // to date within the loop, not after it.
  for (const TextChange& change : changes) {
    if (!change.range) {
      document.text = change.text;
      document.lines = TextLines(document.text);
      continue;
    }
    std::size_t begin = document.lines.offset(document.text, change.range->first, units);
    std::size_t end = document.lines.offset(document.text, change.range->second, units);
    // A reversed range is taken as the same span; unswapped, the unsigned end - begin would wrap.
    if (end < begin) std::swap(begin, end);
    const std::string_view removed = std::string_view(document.text).substr(begin, end - begin);
    // Counted before the replace, because `removed` views the bytes about to be overwritten.
    // Replacing bytes 1 to 4 of "xa\nby" with "c" removes one line feed and leaves "xcy".
    const auto removedFeeds = std::uint64_t(std::count(removed.begin(), removed.end(), '\n'));
    document.text.replace(begin, end - begin, change.text);
    document.lines.replaced(document.text, begin, end - begin, removedFeeds, change.text.size());
  }
  document.version = version;
  document.analysis.clear();
  return true;
}

void DocumentStore::close(const std::string& uri) { documents_.erase(uri); }

const Document* DocumentStore::find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

Position positionFrom(const Json& position) {
  const auto number = [&](const char* name) -> std::uint64_t {
    const Json& value = position.at(name);
    // A value too large for a signed 64-bit integer turns negative in this conversion and so is
    // refused as well; a fraction or a text fails the first test.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
      throw RpcError{error::invalidParams,
                     std::string("a position's ") + name + " must be a number, 0 or more"};
    }
    return value.get<std::uint64_t>();
  };
  return Position{number("line"), number("character")};
}

Json positionJson(std::uint64_t line, std::uint64_t character) {
  return Json{{"line", line}, {"character", character}};
}

Json rangeJson(std::uint64_t startLine, std::uint64_t startCharacter, std::uint64_t endLine,
               std::uint64_t endCharacter) {
  return Json{{"start", positionJson(startLine, startCharacter)},
              {"end", positionJson(endLine, endCharacter)}};
}

TextChange changeFrom(const Json& change) {
  TextChange out;
  out.text = change.at("text").get<std::string>();
  const auto range = change.find("range");
  // A null range counts as an absent one: the change then replaces the whole text.
  if (range != change.end() && !range->is_null()) {
    out.range = std::make_pair(positionFrom(range->at("start")), positionFrom(range->at("end")));
  }
  return out;
}

}  // namespace vell::lsp
