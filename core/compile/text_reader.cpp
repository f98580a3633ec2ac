#include "text_reader.hpp"

#include <bit>
#include <cstring>

#include "model/binary_format.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELL_SSE2 1
#else
#define VELL_SSE2 0
#endif

namespace vell::detail {

namespace {

constexpr std::size_t kIndentPerLevel = 3;
constexpr char kEndByte = 0x1A;

// Everything but the last 2 characters, or all of it when fewer than 2 are there.
std::string_view dropLastTwo(std::string_view text) {
  return text.size() < 2 ? text : text.substr(0, text.size() - 2);
}

enum class LineKind { opening, closing, attribute, other };

// The characters that decide a line's kind, and carriage returns, which
// text mode drops.
constexpr unsigned kOpenMark = 1;
constexpr unsigned kCloseMark = 2;
constexpr unsigned kEqualsMark = 4;
constexpr unsigned kReturnMark = 8;

LineKind kindOf(unsigned seen) {
  if (seen & kOpenMark) return LineKind::opening;
  if (seen & kCloseMark) return LineKind::closing;
  if (seen & kEqualsMark) return LineKind::attribute;
  return LineKind::other;
}

struct Line {
  std::string_view text;
  LineKind kind;
  std::size_t equalsAt;  // first "=" of an attribute line
};

// Splits the text into lines at line feeds and classifies each line in the
// same pass over its bytes (16 at a time where the processor allows). A final
// line feed starts no further line. Carriage returns are dropped as text mode
// does: those that end a line are cut off, and the rare line that holds one
// elsewhere is copied without them into the tree's side store.
class LineCursor {
 public:
  LineCursor(std::string_view text, TextTree& tree)
      : next_(text.data()), end_(text.data() + text.size()), tree_(tree) {}

  bool next(Line& line) {
    if (next_ == end_) return false;
    const char* begin = next_;
    unsigned seen = 0;
    std::size_t equalsAt = 0;
    std::size_t returnAt = 0;  // first carriage return
    const char* p = begin;
#if VELL_SSE2
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end_ - p >= 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed)));
      // Only the bytes before the first line feed belong to this line.
      const unsigned inLine = feeds != 0 ? (feeds & (0u - feeds)) - 1 : 0xFFFFu;
      if (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, open))) & inLine) seen |= kOpenMark;
      if (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, close))) & inLine) seen |= kCloseMark;
      const unsigned returnBits =
          unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriageReturn))) & inLine;
      if (returnBits != 0 && !(seen & kReturnMark)) {
        returnAt = std::size_t(p - begin) + std::size_t(std::countr_zero(returnBits));
        seen |= kReturnMark;
      }
      const unsigned equalsBits =
          unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, equals))) & inLine;
      if (equalsBits != 0 && !(seen & kEqualsMark)) {
        equalsAt = std::size_t(p - begin) + std::size_t(std::countr_zero(equalsBits));
        seen |= kEqualsMark;
      }
      if (feeds != 0) {
        return finish(begin, p + std::countr_zero(feeds), true, seen, equalsAt, returnAt, line);
      }
      p += 16;
    }
#endif
    for (; p != end_; ++p) {
      switch (*p) {
        case '\n': return finish(begin, p, true, seen, equalsAt, returnAt, line);
        case '{': seen |= kOpenMark; break;
        case '}': seen |= kCloseMark; break;
        case '\r':
          if (!(seen & kReturnMark)) returnAt = std::size_t(p - begin);
          seen |= kReturnMark;
          break;
        case '=':
          if (!(seen & kEqualsMark)) equalsAt = std::size_t(p - begin);
          seen |= kEqualsMark;
          break;
        default: break;
      }
    }
    return finish(begin, end_, false, seen, equalsAt, returnAt, line);
  }

 private:
  bool finish(const char* begin, const char* stop, bool endsInLineFeed, unsigned seen,
              std::size_t equalsAt, std::size_t returnAt, Line& line) {
    next_ = endsInLineFeed ? stop + 1 : end_;
    std::string_view text(begin, std::size_t(stop - begin));
    if (seen & kReturnMark) {
      while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      // Bytes after the last line feed that are all carriage returns are no line.
      if (!endsInLineFeed && text.empty()) return false;
      // The first carriage return is one of those that ended the line, or the
      // line holds one inside it.
      if (returnAt < text.size()) return cleaned(text, line);
    }
    line = {text, kindOf(seen), equalsAt};
    return true;
  }

  bool cleaned(std::string_view text, Line& line) {
    auto& copy = tree_.cleanedLines.emplace_back(new char[text.size()]);
    std::size_t size = 0;
    unsigned seen = 0;
    std::size_t equalsAt = 0;
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '{') seen |= kOpenMark;
      if (c == '}') seen |= kCloseMark;
      if (c == '=' && !(seen & kEqualsMark)) {
        seen |= kEqualsMark;
        equalsAt = size;
      }
      copy[size++] = c;
    }
    line = {std::string_view(copy.get(), size), kindOf(seen), equalsAt};
    return true;
  }

  const char* next_;
  const char* end_;
  TextTree& tree_;
};

// A group whose closing line has not come yet. Its attributes are one run
// in the tree's list as long as no child's attributes came between them;
// once one did, the rest waits in the level's side list and the whole run is
// moved to the end of the list when the group closes.
struct OpenGroup {
  std::uint32_t group;
  std::uint32_t first;
  std::uint32_t count;  // in the first run
  bool split;
  std::uint64_t openingLine;
};

class Reader {
 public:
  explicit Reader(TextTree& tree) : tree_(tree) {}

  std::optional<Fault> read(std::string_view text) {
    LineCursor lines(text, tree_);
    Line line;
    lines.next(line);  // the text holds more than carriage returns, so there is a first line
    const std::size_t brace = line.text.find('{');
    if (brace == std::string_view::npos || brace == 0) return Fault(FaultKind::firstLine, 1);
    std::string_view rootLine = line.text;
    splitFirstWord(rootLine);  // the keyword, never compared
    openGroup(splitFirstWord(rootLine), 1);

    std::uint64_t lineNumber = 1;
    std::uint64_t surplusClosingLine = 0;
    while (lines.next(line)) {
      ++lineNumber;
      switch (line.kind) {
        case LineKind::opening: {
          if (open_.empty()) return Fault(FaultKind::bracketCount, lineNumber);
          const std::size_t depth = open_.size();
          if (line.text.size() < kIndentPerLevel * depth) {
            return Fault(FaultKind::indentation, lineNumber);
          }
          openGroup(childGroupName(line.text, depth), lineNumber);
          break;
        }
        case LineKind::closing:
          if (!open_.empty()) {
            closeGroup();
          } else if (surplusClosingLine == 0) {
            surplusClosingLine = lineNumber;
          }
          break;
        case LineKind::attribute: {
          if (open_.empty()) return Fault(FaultKind::bracketCount, lineNumber);
          const std::size_t indent = kIndentPerLevel * (open_.size() - 1);
          if (line.text.size() < indent) return Fault(FaultKind::indentation, lineNumber);
          const std::size_t equalsAt = line.equalsAt;
          if (equalsAt + 1 == line.text.size()) {
            return Fault(FaultKind::valueAfterEquals, lineNumber);
          }
          // The character before the "=" is dropped; an "=" inside the
          // indentation (or right after it) leaves the key running to the
          // line's end.
          const std::string_view key = equalsAt >= indent + 1
                                           ? line.text.substr(indent, equalsAt - indent - 1)
                                           : line.text.substr(indent);
          addAttribute(key, dropLastTwo(line.text.substr(equalsAt + 2)));
          break;
        }
        case LineKind::other: break;
      }
      if (recordBytes_ > kMaxFileSize - kHeaderSize) return Fault(FaultKind::tooLarge);
    }
    if (surplusClosingLine != 0) return Fault(FaultKind::bracketCount, surplusClosingLine);
    if (!open_.empty()) return Fault(FaultKind::bracketCount, open_.back().openingLine);
    return std::nullopt;
  }

 private:
  void openGroup(std::string_view name, std::uint64_t lineNumber) {
    const auto id = std::uint32_t(tree_.groups.size());
    tree_.groups.push_back({tree_.strings.intern(name), 0, 0, 0});
    open_.push_back({id, 0, 0, false, lineNumber});
    recordBytes_ += kRecordFixedSize;
  }

  void addAttribute(std::string_view key, std::string_view value) {
    const TextAttribute attribute{tree_.strings.intern(key), tree_.strings.intern(value)};
    recordBytes_ += kPairSize;
    OpenGroup& group = open_.back();
    std::vector<TextAttribute>& attributes = tree_.attributes;
    if (!group.split) {
      if (group.count == 0) group.first = std::uint32_t(attributes.size());
      if (group.first + group.count == attributes.size()) {
        attributes.push_back(attribute);
        ++group.count;
        return;
      }
      group.split = true;
    }
    const std::size_t level = open_.size() - 1;
    if (waiting_.size() <= level) waiting_.resize(level + 1);
    waiting_[level].push_back(attribute);
  }

  void closeGroup() {
    OpenGroup& group = open_.back();
    if (group.split) {
      std::vector<TextAttribute>& attributes = tree_.attributes;
      std::vector<TextAttribute>& waiting = waiting_[open_.size() - 1];
      const std::size_t moved = attributes.size();
      attributes.reserve(moved + group.count + waiting.size());
      for (std::uint32_t i = 0; i < group.count; ++i)
        attributes.push_back(attributes[group.first + i]);
      attributes.insert(attributes.end(), waiting.begin(), waiting.end());
      group.first = std::uint32_t(moved);
      group.count += std::uint32_t(waiting.size());
      waiting.clear();
    }
    TextGroup& closed = tree_.groups[group.group];
    closed.firstAttribute = group.first;
    closed.attributeCount = group.count;
    closed.end = std::uint32_t(tree_.groups.size());
    open_.pop_back();
  }

  TextTree& tree_;
  std::vector<OpenGroup> open_;
  std::vector<std::vector<TextAttribute>> waiting_;  // by level
  std::uint64_t recordBytes_ = 0;
};

}  // namespace

std::string_view splitFirstWord(std::string_view& text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return text;
  const std::string_view word = text.substr(0, space);
  text.remove_prefix(space + 1);
  return word;
}

std::string_view childGroupName(std::string_view line, std::size_t depth) {
  return dropLastTwo(line.substr(kIndentPerLevel * depth));
}

std::optional<Fault> readTextSource(std::string_view text, TextTree& tree) {
  if (text.empty()) return Fault(FaultKind::textBlank);
  if (const void* endByte = std::memchr(text.data(), kEndByte, text.size())) {
    text = text.substr(0, std::size_t(static_cast<const char*>(endByte) - text.data()));
  }
  if (text.find_first_not_of('\r') == std::string_view::npos) return Fault(FaultKind::textBlank);
  return Reader(tree).read(text);
}

}  // namespace vell::detail
