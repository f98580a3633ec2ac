#include "text_reader.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shared/console.hpp"
#include "shared/messages.hpp"

namespace vell {

namespace {

constexpr std::size_t kIndentPerLevel = 3;

[[noreturn]] void stopAtLine(std::uint64_t lineNumber, std::string_view what) {
  std::string message = "Error: Check line ";
  message += std::to_string(lineNumber);
  message += what;
  fatalStop(message, Layout::tight);
}

// Everything but the last 2 characters, or all of it when fewer than 2 are there.
std::string_view dropLastTwo(std::string_view text) {
  return text.size() < 2 ? text : text.substr(0, text.size() - 2);
}

enum class LineKind { opening, closing, attribute, other };

struct Classified {
  LineKind kind;
  std::size_t equalsAt;  // first "=" of an attribute line
};

Classified classify(std::string_view line) {
  const char* p = line.data();
  std::size_t n = line.size();
  if (n != 0 && std::memchr(p, '{', n)) return {LineKind::opening, 0};
  if (n != 0 && std::memchr(p, '}', n)) return {LineKind::closing, 0};
  const void* eq = n != 0 ? std::memchr(p, '=', n) : nullptr;
  if (eq) return {LineKind::attribute, std::size_t(static_cast<const char*>(eq) - p)};
  return {LineKind::other, 0};
}

// Splits text into lines at line feeds; a final line feed starts no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const void* lf = std::memchr(rest_.data(), '\n', rest_.size());
    std::size_t length = lf ? std::size_t(static_cast<const char*>(lf) - rest_.data()) : rest_.size();
    line = rest_.substr(0, length);
    rest_.remove_prefix(lf ? length + 1 : length);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string_view splitFirstWord(std::string_view& text) {
  std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return text;
  std::string_view word = text.substr(0, space);
  text.remove_prefix(space + 1);
  return word;
}

std::string_view childGroupName(std::string_view line, std::size_t depth) {
  return dropLastTwo(line.substr(kIndentPerLevel * depth));
}

void readTextSource(std::string_view text, Group& root) {
  if (text.empty()) fatalStop(msg::kTextBlank, Layout::tight);

  LineCursor lines(text);
  std::string_view line;
  lines.next(line);
  std::size_t brace = line.find('{');
  if (brace == std::string_view::npos || brace == 0) fatalStop(msg::kFirstLine, Layout::tight);

  std::uint64_t openingCount = 1;
  std::uint64_t closingCount = 0;
  std::string_view rootLine = line;
  splitFirstWord(rootLine);  // the keyword, never compared
  root.name = splitFirstWord(rootLine);
  root.depth = 0;

  // The groups whose closing line has not come yet, root at the bottom. Each
  // is the last child of the one below it, so appending children to the top
  // never moves any of them.
  std::vector<Group*> open{&root};
  std::uint64_t lineNumber = 1;

  while (lines.next(line)) {
    ++lineNumber;
    Classified kind = classify(line);
    switch (kind.kind) {
      case LineKind::opening: {
        if (open.empty()) fatalStop(msg::kBracketCount, Layout::spaced);
        std::size_t depth = open.size();
        if (line.size() < kIndentPerLevel * depth) stopAtLine(lineNumber, " for indentation");
        Group& child = open.back()->addChild();
        child.depth = std::int32_t(depth);
        child.name = childGroupName(line, depth);
        open.push_back(&child);
        ++openingCount;
        break;
      }
      case LineKind::closing:
        if (!open.empty()) open.pop_back();
        ++closingCount;
        break;
      case LineKind::attribute: {
        if (open.empty()) fatalStop(msg::kBracketCount, Layout::spaced);
        std::size_t indent = kIndentPerLevel * (open.size() - 1);
        if (line.size() < indent) stopAtLine(lineNumber, " for indentation");
        std::size_t equalsAt = kind.equalsAt;
        if (equalsAt + 1 == line.size()) stopAtLine(lineNumber, " for a value after the equals sign");
        // The character before the "=" is dropped; an "=" inside the
        // indentation (or right after it) leaves the key running to the line's end.
        std::string_view key = equalsAt >= indent + 1 ? line.substr(indent, equalsAt - indent - 1)
                                                      : line.substr(indent);
        std::string_view value = dropLastTwo(line.substr(equalsAt + 2));
        open.back()->addAttribute(key, value);
        break;
      }
      case LineKind::other:
        break;
    }
  }

  if (openingCount != closingCount) fatalStop(msg::kBracketCount, Layout::spaced);
}

}  // namespace vell
