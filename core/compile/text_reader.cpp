#include "text_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "format/layout.hpp"
#include "format/text_layout.hpp"

#include "bytes/simd.hpp"
#include "line_marks.hpp"

namespace vell::detail {

namespace {

// A first line opens the root when it holds a "{" after its first character.
bool opensTheRoot(std::string_view firstLine) {
  const std::size_t brace = firstLine.find('{');
  return brace != std::string_view::npos && brace != 0;
}

// The line without the carriage returns that end it, which text mode drops.
std::string_view withoutEndingReturns(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Everything but the line's closing characters (" {" or " ;"), or all of it
// when fewer are there.
std::string_view withoutLineEnd(std::string_view text) {
  return text.size() < kTrailingCut ? text : text.substr(0, text.size() - kTrailingCut);
}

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

// Scans one line from `begin`, classifying its bytes in the same pass (16 at
// a time where the processor allows). False when no line feed comes before
// `end`; `line` then covers the bytes up to `end`.
bool scanLine(const char* begin, const char* end, RawLine& line) {
  unsigned seen = 0;
  std::size_t equalsAt = 0;
  std::size_t returnAt = 0;
  const char* p = begin;
#if VELL_SSE2
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  while (end - p >= 16) {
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
    const unsigned equalsBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, equals))) & inLine;
    if (equalsBits != 0 && !(seen & kEqualsMark)) {
      equalsAt = std::size_t(p - begin) + std::size_t(std::countr_zero(equalsBits));
      seen |= kEqualsMark;
    }
    if (feeds != 0) {
      line = {begin, p + std::countr_zero(feeds), seen, equalsAt, returnAt};
      return true;
    }
    p += 16;
  }
#endif
  for (; p != end; ++p) {
    switch (*p) {
      case '\n': line = {begin, p, seen, equalsAt, returnAt}; return true;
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
  line = {begin, end, seen, equalsAt, returnAt};
  return false;
}

}  // namespace

TextSourceReader::TextSourceReader(TextTree& tree) : tree_(tree) {}

void TextSourceReader::startInside(std::size_t depth, std::uint64_t linesBefore) {
  spanning_.resize(depth);
  // Indented as the levels are, so that none is taken for one left open.
  for (std::size_t level = 0; level < depth; ++level) {
    brackets_.open(linesBefore, kIndentPerLevel * level,
                   {std::uint32_t(level), 0, 0, false, true});
  }
  lineNumber_ = linesBefore;
}

TextSourceReader::Edges TextSourceReader::edges() {
  numberPending();
  Edges edges;
  edges.startedInside = std::move(spanning_);
  const auto& open = brackets_.openGroups();
  for (std::size_t level = 0; level < open.size(); ++level) {
    const OpenGroup& group = open[level].entry;
    if (group.spanning) continue;
    OpenAtEnd atEnd{group.group, group.first, group.count, {}};
    if (group.split) atEnd.more = std::move(waiting_[level]);
    edges.openAtEnd.push_back(std::move(atEnd));
  }
  return edges;
}

std::optional<Fault> TextSourceReader::read(std::string_view piece) {
  if (fault_ || ended_) return fault_;
  // A 0x1A byte ends the text: nothing after it is read.
  if (!piece.empty()) {
    if (const void* endByte = std::memchr(piece.data(), kTextEndByte, piece.size())) {
      piece = piece.substr(0, std::size_t(static_cast<const char*>(endByte) - piece.data()));
      ended_ = true;
    }
  }
  const char* at = piece.data();
  const char* end = at + piece.size();
  const std::uint64_t before = bytesBefore_;
  bytesBefore_ += piece.size();
  RawLine raw;
  if (passing_) {
    const bool lineEnds = scanLine(at, end, raw);
    passOver(std::string_view(at, std::size_t(raw.stop - at)));
    if (!lineEnds) return std::nullopt;
    at = raw.stop + 1;
    endPassedOver(true);
    numberPending();
    if (fault_) return fault_;
  } else if (!carry_.empty()) {
    // The line begun in an earlier piece: completed with this one's bytes up
    // to its first line feed, then taken as a whole.
    const auto* lineFeed = static_cast<const char*>(std::memchr(at, '\n', piece.size()));
    if (lineFeed == nullptr) {
      if (source_ != nullptr && carry_.size() + piece.size() > kMostHeldUnknown) {
        // Too long to hold on the chance that it is kept: passed over, and
        // read again at its end if it is.
        passing_ = true;
        passedFrom_ = carryFrom_;
        passedBytes_ = 0;
        passedSeen_ = 0;
        passedOnlyReturns_ = true;
        passOver(carry_);
        passOver(piece);
        carry_.clear();
        carry_.shrink_to_fit();
        return std::nullopt;
      }
      carry_.append(at, piece.size());
      return std::nullopt;
    }
    carry_.append(at, std::size_t(lineFeed - at) + 1);
    at = lineFeed + 1;
    scanLine(carry_.data(), carry_.data() + carry_.size(), raw);
    take(raw, true);
    numberPending();
    carry_.clear();
    if (fault_) return fault_;
  }
  while (at != end) {
    if (!scanLine(at, end, raw)) {
      carry_.assign(at, std::size_t(end - at));
      carryFrom_ = before + std::uint64_t(at - piece.data());
      break;
    }
    take(raw, true);
    if (fault_) return fault_;
    at = raw.stop + 1;
    bytesDone_ = before + std::uint64_t(at - piece.data());
  }
  numberPending();  // the piece may be reused once this returns
  return std::nullopt;
}

std::optional<Fault> TextSourceReader::finish() {
  if (fault_) return fault_;
  if (passing_) {
    endPassedOver(false);
    numberPending();
    if (fault_) return fault_;
  }
  if (!carry_.empty()) {
    // The last line, with no line feed after it.
    RawLine raw;
    scanLine(carry_.data(), carry_.data() + carry_.size(), raw);
    take(raw, false);
    numberPending();
    carry_.clear();
    if (fault_) return fault_;
  }
  // Only carriage returns, or nothing at all.
  if (lineNumber_ == 0) return Fault(FaultKind::textBlank);
  return brackets_.unbalanced();
}

void TextSourceReader::passOver(std::string_view bytes) {
  RawLine part;
  scanLine(bytes.data(), bytes.data() + bytes.size(), part);
  passedSeen_ |= part.seen;
  if (passedOnlyReturns_) passedOnlyReturns_ = bytes.find_first_not_of('\r') == bytes.npos;
  passedBytes_ += bytes.size();
}

void TextSourceReader::endPassedOver(bool endsInLineFeed) {
  passing_ = false;
  const bool kept = (passedSeen_ & (kOpenMark | kCloseMark | kEqualsMark)) != 0 || lineNumber_ == 0;
  if (!kept) {
    // An ignored line is only counted; bytes after the last line feed that
    // are all carriage returns are no line.
    if (endsInLineFeed || !passedOnlyReturns_) ++lineNumber_;
    return;
  }
  // Kept after all (or the first line, which names the root): read again,
  // into memory of its length, and taken as any line is.
  if (passedBytes_ > carry_.max_size()) throw std::bad_alloc();
  carry_.resize(std::size_t(passedBytes_));
  const bool same = source_->readAgain(passedFrom_, carry_.data(), carry_.size()) &&
                    carry_.find_first_of(std::string_view("\n\x1a", 2)) == std::string::npos;
  if (!same) {
    fault_ =
        Fault::fromSystem(FaultKind::inputNotOpened, EIO, "the file changed while it was read");
    carry_.clear();
    carry_.shrink_to_fit();
    return;
  }
  RawLine raw;
  scanLine(carry_.data(), carry_.data() + carry_.size(), raw);
  take(raw, endsInLineFeed);
  numberPending();
  carry_.clear();
  carry_.shrink_to_fit();
}

void TextSourceReader::take(const RawLine& raw, bool endsInLineFeed) {
  std::string_view text(raw.begin, std::size_t(raw.stop - raw.begin));
  unsigned seen = raw.seen;
  std::size_t equalsAt = raw.equalsAt;
  if (seen & kReturnMark) {
    // Text mode drops carriage returns: those that end the line are cut off,
    // and the rare line that holds one inside it is copied without them.
    text = withoutEndingReturns(text);
    // Bytes after the last line feed that are all carriage returns are no line.
    if (!endsInLineFeed && text.empty()) return;
    if (raw.returnAt < text.size()) {
      cleaned_.clear();
      std::remove_copy(text.begin(), text.end(), std::back_inserter(cleaned_), '\r');
      // Positions count without the carriage returns: the copy is scanned anew.
      RawLine copy;
      scanLine(cleaned_.data(), cleaned_.data() + cleaned_.size(), copy);
      text = cleaned_;
      seen = copy.seen;
      equalsAt = copy.equalsAt;
    }
  }
  ++lineNumber_;
  if (lineNumber_ == 1) {
    rootLine(text);
  } else {
    line(text, kindOf(seen), equalsAt);
  }
  if (text.data() == cleaned_.data()) numberPending();  // the copy is reused
  if (!fault_ && !recordsFit(recordBytes_)) fault_ = Fault(FaultKind::tooLarge);
}

void TextSourceReader::rootLine(std::string_view text) {
  if (!opensTheRoot(text)) {
    fault_ = Fault(FaultKind::firstLine, 1);
    return;
  }
  splitFirstWord(text);  // the keyword, never compared
  openGroup(splitFirstWord(text), 0);
}

void TextSourceReader::line(std::string_view text, LineKind kind, std::size_t equalsAt) {
  switch (kind) {
    case LineKind::opening: {
      const std::size_t depth = brackets_.depth();
      if (depth == 0) {
        fault_ = brackets_.outsideRoot(lineNumber_);
        return;
      }
      if (text.size() < kIndentPerLevel * depth) {
        fault_ = Fault(FaultKind::indentation, lineNumber_);
        return;
      }
      openGroup(childGroupName(text, depth), leadingSpaces(text));
      return;
    }
    case LineKind::closing:
      if (brackets_.depth() != 0) closeGroup();
      brackets_.close(lineNumber_, leadingSpaces(text));
      return;
    case LineKind::attribute: {
      if (brackets_.depth() == 0) {
        fault_ = brackets_.outsideRoot(lineNumber_);
        return;
      }
      AttributeCut cut;
      if (auto cutFault = cutAttribute(text, brackets_.depth() - 1, equalsAt, cut)) {
        fault_ = Fault(*cutFault, lineNumber_);
        return;
      }
      addAttribute(cut.key, cut.value);
      return;
    }
    case LineKind::other: return;
  }
}

void TextSourceReader::openGroup(std::string_view name, std::size_t indent) {
  const auto id = std::uint32_t(tree_.groups.size());
  tree_.groups.push_back({0, 0, 0, 0});
  numberLater(name, id, StringUse::groupName);
  brackets_.open(lineNumber_, indent, {id, 0, 0, false, false});
  recordBytes_ += kRecordFixedSize;
}

void TextSourceReader::addAttribute(std::string_view key, std::string_view value) {
  recordBytes_ += kPairSize;
  OpenGroup& group = brackets_.innermost().entry;
  if (group.spanning) {
    numberPending();
    spanning_[group.group].attributes.push_back(
        {tree_.strings.intern(key), tree_.strings.intern(value)});
    return;
  }
  FlatArray<TextAttribute>& attributes = tree_.attributes;
  if (!group.split) {
    if (group.count == 0) group.first = std::uint32_t(attributes.size());
    if (group.first + group.count == attributes.size()) {
      const auto index = std::uint32_t(attributes.size());
      attributes.push_back({0, 0});
      numberLater(key, index, StringUse::key);
      numberLater(value, index, StringUse::value);
      ++group.count;
      return;
    }
    group.split = true;
  }
  // The rare attribute after a child group is numbered at once.
  numberPending();
  const TextAttribute attribute{tree_.strings.intern(key), tree_.strings.intern(value)};
  const std::size_t level = brackets_.depth() - 1;
  if (waiting_.size() <= level) waiting_.resize(level + 1);
  waiting_[level].push_back(attribute);
}

void TextSourceReader::closeGroup() {
  OpenGroup& group = brackets_.innermost().entry;
  if (group.spanning) {
    SpanningGroup& spanning = spanning_[group.group];
    spanning.end = std::uint32_t(tree_.groups.size());
    spanning.closed = true;
    return;
  }
  if (group.split) {
    numberPending();
    FlatArray<TextAttribute>& attributes = tree_.attributes;
    std::vector<TextAttribute>& waiting = waiting_[brackets_.depth() - 1];
    const std::size_t moved = attributes.size();
    attributes.reserve(moved + group.count + waiting.size());
    for (std::uint32_t i = 0; i < group.count; ++i)
      attributes.push_back(attributes[group.first + i]);
    attributes.append(waiting.data(), waiting.data() + waiting.size());
    group.first = std::uint32_t(moved);
    group.count += std::uint32_t(waiting.size());
    waiting.clear();
  }
  TextGroup& closed = tree_.groups[group.group];
  closed.firstAttribute = group.first;
  closed.attributeCount = group.count;
  closed.end = std::uint32_t(tree_.groups.size());
}

void TextSourceReader::numberLater(std::string_view text, std::uint32_t index, StringUse use) {
  pendingText_[pendingCount_] = text;
  pendingHash_[pendingCount_] = StringTable::hash(text);
  tree_.strings.expect(pendingHash_[pendingCount_]);
  pendingUse_[pendingCount_] = {index, use};
  if (++pendingCount_ == pendingText_.size()) numberPending();
}

void TextSourceReader::numberPending() {
  std::array<std::uint32_t, StringTable::kRunLength> ids;
  tree_.strings.expectShare(bytesDone_, expectedBytes_);
  tree_.strings.internRun(pendingText_.data(), pendingHash_.data(), pendingCount_, ids.data());
  for (std::size_t i = 0; i < pendingCount_; ++i) {
    const PendingString& pending = pendingUse_[i];
    switch (pending.use) {
      case StringUse::groupName: tree_.groups[pending.index].name = ids[i]; break;
      case StringUse::key: tree_.attributes[pending.index].key = ids[i]; break;
      case StringUse::value: tree_.attributes[pending.index].value = ids[i]; break;
    }
  }
  pendingCount_ = 0;
}

namespace {

// The shape of whole lines from `at` to `end`, the run's depth at `at`
// being `depth`, found a block at a time: each line's kind comes from the
// block's marks, and only a block that could go below the lowest depth seen
// yet is followed line by line.
void addShapeOfBlocks(const char* at, const char* end, std::int64_t& depth, LineRunShape& shape) {
  // Whether the line left open at the last block's end holds each byte.
  bool openHeld = false;
  bool closeHeld = false;
  bool equalsHeld = false;
  while (at != end) {
    const auto left = std::size_t(end - at);
    const LineMarks marks = left >= kMarkBlock ? lineMarksOf(at) : lineMarksOfLast(at, left);
    // A line's kind is that of the first of "{", "}" and "=" it holds, in that order.
    const std::uint64_t opening = feedsOfLinesHolding(marks.opens, marks.feeds, openHeld);
    const std::uint64_t closing =
        feedsOfLinesHolding(marks.closes, marks.feeds, closeHeld) & ~opening;
    const std::uint64_t attribute =
        feedsOfLinesHolding(marks.equals, marks.feeds, equalsHeld) & ~(opening | closing);
    shape.lines += std::uint64_t(bitCount(marks.feeds));
    const std::uint64_t counted = opening | closing | attribute;
    const int closings = bitCount(closing);
    if (counted != 0 && depth - closings < shape.lowest) {
      for (std::uint64_t rest = counted; rest != 0; rest &= rest - 1) {
        shape.lowest = std::min(shape.lowest, depth);
        const std::uint64_t line = rest & (0 - rest);
        if (opening & line) ++depth;
        if (closing & line) --depth;
      }
    } else {
      depth += bitCount(opening) - closings;
    }
    at += std::min(left, kMarkBlock);
  }
}

}  // namespace

LineRunShape shapeOfLines(std::string_view lines, bool startsText) {
  LineRunShape shape;
  const char* at = lines.data();
  const char* end = at + lines.size();
  // Only reading in one go takes a 0x1A byte or a last line without its
  // line feed right.
  if (lines.empty()) return shape;
  if (lines.back() != '\n' || std::memchr(at, kTextEndByte, lines.size()) != nullptr) {
    shape.plain = false;
    return shape;
  }
  std::int64_t depth = 0;
  if (startsText) {
    RawLine raw;
    scanLine(at, end, raw);
    const std::string_view first =
        withoutEndingReturns(std::string_view(raw.begin, std::size_t(raw.stop - raw.begin)));
    const bool returnInside = (raw.seen & kReturnMark) && raw.returnAt < first.size();
    if (returnInside || !opensTheRoot(first)) {
      shape.plain = false;
      return shape;
    }
    depth = 1;
    shape.lines = 1;
    at = raw.stop + 1;
  }
  addShapeOfBlocks(at, end, depth, shape);
  shape.depthChange = depth;
  return shape;
}

LineClass classifyLine(std::string_view line) {
  RawLine raw;
  scanLine(line.data(), line.data() + line.size(), raw);
  return {kindOf(raw.seen), raw.equalsAt};
}

std::optional<FaultKind> cutAttribute(std::string_view line, std::size_t depth,
                                      std::size_t equalsAt, AttributeCut& cut) {
  const std::size_t indent = kIndentPerLevel * depth;
  if (line.size() < indent) return FaultKind::indentation;
  if (equalsAt + 1 == line.size()) return FaultKind::valueAfterEquals;
  // The character before the "=" is dropped; an "=" inside the indentation
  // (or right after it) leaves the key running to the line's end.
  cut.key = equalsAt >= indent + kKeyEndBeforeEquals
                ? line.substr(indent, equalsAt - indent - kKeyEndBeforeEquals)
                : line.substr(indent);
  cut.value = withoutLineEnd(line.substr(equalsAt + kValueAfterEquals));
  return std::nullopt;
}

std::size_t leadingSpaces(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

std::string_view splitFirstWord(std::string_view& text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return text;
  const std::string_view word = text.substr(0, space);
  text.remove_prefix(space + 1);
  return word;
}

std::string_view childGroupName(std::string_view line, std::size_t depth) {
  return withoutLineEnd(line.substr(kIndentPerLevel * depth));
}

std::optional<Fault> readTextSource(std::string_view text, TextTree& tree) {
  TextSourceReader reader(tree);
  reader.expectBytes(text.size());
  if (auto fault = reader.read(text)) return fault;
  return reader.finish();
}

}  // namespace vell::detail
