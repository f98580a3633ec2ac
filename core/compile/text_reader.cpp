#include "text_reader.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/console.hpp"
#include "shared/messages.hpp"
#include "shared/spare_memory.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The characters that decide a line's kind.
constexpr unsigned kOpenMark = 1;
constexpr unsigned kCloseMark = 2;
constexpr unsigned kEqualsMark = 4;

Classified kindOf(unsigned seen, std::size_t equalsAt) {
  if (seen & kOpenMark) return {LineKind::opening, 0};
  if (seen & kCloseMark) return {LineKind::closing, 0};
  if (seen & kEqualsMark) return {LineKind::attribute, equalsAt};
  return {LineKind::other, 0};
}

// Splits text into lines at line feeds and classifies each line in the same
// pass over its bytes (16 at a time where the processor allows); a final line
// feed starts no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : next_(text.data()), end_(text.data() + text.size()) {}

  bool next(std::string_view& line, Classified& kind) {
    if (next_ == end_) return false;
    const char* begin = next_;
    unsigned seen = 0;
    std::size_t equalsAt = 0;
    const char* p = begin;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i equals = _mm_set1_epi8('=');
    while (end_ - p >= 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed)));
      // Only the bytes before the first line feed belong to this line.
      const unsigned inLine = feeds != 0 ? (feeds & (0u - feeds)) - 1 : 0xFFFFu;
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, open)) & inLine) seen |= kOpenMark;
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, close)) & inLine) seen |= kCloseMark;
      const unsigned equalsBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, equals))) & inLine;
      if (equalsBits != 0 && !(seen & kEqualsMark)) {
        equalsAt = std::size_t(p - begin) + std::size_t(std::countr_zero(equalsBits));
        seen |= kEqualsMark;
      }
      if (feeds != 0) return finish(begin, p + std::countr_zero(feeds), seen, equalsAt, line, kind);
      p += 16;
    }
#endif
    for (; p != end_; ++p) {
      switch (*p) {
        case '\n': return finish(begin, p, seen, equalsAt, line, kind);
        case '{': seen |= kOpenMark; break;
        case '}': seen |= kCloseMark; break;
        case '=':
          if (!(seen & kEqualsMark)) equalsAt = std::size_t(p - begin);
          seen |= kEqualsMark;
          break;
        default: break;
      }
    }
    next_ = end_;
    line = std::string_view(begin, std::size_t(end_ - begin));
    kind = kindOf(seen, equalsAt);
    return true;
  }

 private:
  bool finish(const char* begin, const char* lineFeed, unsigned seen, std::size_t equalsAt,
              std::string_view& line, Classified& kind) {
    next_ = lineFeed + 1;
    line = std::string_view(begin, std::size_t(lineFeed - begin));
    kind = kindOf(seen, equalsAt);
    return true;
  }

  const char* next_;
  const char* end_;
};

// The lists of one open group, gathered until its closing line. Only then
// are they known whole, and each becomes a list of exactly its final size: no
// slack is left in the tree, which matters for memory on large inputs. One
// set per nesting level serves every group opened at that level in turn.
struct OpenLists {
  std::vector<Group> children;
  std::vector<std::string_view> keys;
  std::vector<std::string_view> values;

  void moveInto(Group& group) {
    if (!children.empty()) {
      group.children.reserve(children.size());
      for (Group& child : children) group.children.push_back(std::move(child));
      children.clear();
    }
    if (!keys.empty()) {
      group.keys.assign(keys.begin(), keys.end());
      group.values.assign(values.begin(), values.end());
      keys.clear();
      values.clear();
    }
  }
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

namespace {

// The reading itself. `keep` turns a cut of the text into the string the tree
// holds; `linesDone` learns, after each line, where the text read so far ends.
template <typename Keep, typename LinesDone>
void readLines(std::string_view text, Group& root, Keep keep, LinesDone linesDone) {
  if (text.empty()) fatalStop(msg::kTextBlank, Layout::tight);

  LineCursor lines(text);
  std::string_view line;
  Classified firstKind;
  lines.next(line, firstKind);
  std::size_t brace = line.find('{');
  if (brace == std::string_view::npos || brace == 0) fatalStop(msg::kFirstLine, Layout::tight);

  std::uint64_t openingCount = 1;
  std::uint64_t closingCount = 0;
  std::string_view rootLine = line;
  splitFirstWord(rootLine);  // the keyword, never compared
  root.name = keep(splitFirstWord(rootLine));
  root.depth = 0;

  // The groups whose closing line has not come yet, root at the bottom, and
  // their lists: entry d of `lists` is gathered for entry d of `open`. Each
  // open group but the root is the last child gathered one level below it,
  // and a level gathers no further child until that one has closed, so no
  // open group is ever moved.
  std::vector<Group*> open{&root};
  std::vector<OpenLists> lists(1);
  std::uint64_t lineNumber = 1;

  Classified kind;
  while (lines.next(line, kind)) {
    ++lineNumber;
    switch (kind.kind) {
      case LineKind::opening: {
        if (open.empty()) fatalStop(msg::kBracketCount, Layout::spaced);
        std::size_t depth = open.size();
        if (line.size() < kIndentPerLevel * depth) stopAtLine(lineNumber, " for indentation");
        Group& child = lists[depth - 1].children.emplace_back();
        child.depth = std::int32_t(depth);
        child.name = keep(childGroupName(line, depth));
        open.push_back(&child);
        if (lists.size() == depth) lists.emplace_back();
        ++openingCount;
        break;
      }
      case LineKind::closing:
        if (!open.empty()) {
          lists[open.size() - 1].moveInto(*open.back());
          open.pop_back();
        }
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
        OpenLists& current = lists[open.size() - 1];
        current.keys.push_back(keep(key));
        current.values.push_back(keep(value));
        break;
      }
      case LineKind::other: break;
    }
    linesDone(line.data() + line.size());
  }

  if (openingCount != closingCount) fatalStop(msg::kBracketCount, Layout::spaced);
}

}  // namespace

void readTextSource(std::string_view text, Group& root) {
  readLines(
      text, root, [](std::string_view cut) { return cut; }, [](const char*) {});
}

void readTextSourceIntoStore(ByteBuffer& text, Group& root, TextStore& store) {
  // Pages are handed over in steps of several megabytes, whole pages only.
  constexpr std::uintptr_t kPage = 4096;
  constexpr std::uintptr_t kStep = std::uintptr_t{8} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  std::uintptr_t releasedTo = (start + kPage - 1) & ~(kPage - 1);
  readLines(
      text.view(), root, [&store](std::string_view cut) { return store.keep(cut); },
      [&releasedTo](const char* readTo) {
        const std::uintptr_t pageEnd = reinterpret_cast<std::uintptr_t>(readTo) & ~(kPage - 1);
        if (pageEnd >= releasedTo + kStep) {
          handOverSpareMemory(reinterpret_cast<void*>(releasedTo), pageEnd - releasedTo);
          releasedTo = pageEnd;
        }
      });
}

}  // namespace vell
