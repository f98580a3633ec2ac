#pragma once
// Reads a text source into a TextTree.
//
// The grammar is line-oriented and positional: a line is classified by
// whether it holds "{", "}" or "=" anywhere, and names, keys and values are
// cut out by fixed character counts (3 per nesting level of indentation, one
// character on each side of the "=", 2 trailing characters).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bracket_tracker.hpp"
#include "format/text_layout.hpp"
#include "text_tree.hpp"
#include "vell/fault.hpp"
#include "vell/stream.hpp"

namespace vell::detail {

enum class LineKind { opening, closing, attribute, other };

// A byte that ends the text: nothing after it is read.
inline constexpr char kTextEndByte = 0x1A;

// A line's kind, decided by the braces and "=" it holds, and where its
// first "=" stands (when it holds one).
struct LineClass {
  LineKind kind;
  std::size_t equalsAt;
};
// `line` holds no line feed and no carriage return.
LineClass classifyLine(std::string_view line);

// The key and value cut from an attribute line of a group at `depth` whose
// first "=" stands at `equalsAt`; a fault kind where the line is too short
// for the cuts.
struct AttributeCut {
  std::string_view key;
  std::string_view value;
};
std::optional<FaultKind> cutAttribute(std::string_view line, std::size_t depth,
                                      std::size_t equalsAt, AttributeCut& cut);

// The number of spaces a line starts with.
std::size_t leadingSpaces(std::string_view line);

// A line as found in the text: where it ends and what the one pass over its
// bytes saw.
struct RawLine {
  const char* begin;
  const char* stop;  // the line feed, or the end of the bytes scanned
  unsigned seen;
  std::size_t equalsAt;  // first "=", when seen
  std::size_t returnAt;  // first carriage return, when seen
};

// What the brackets of a run of whole lines do, as the reader would take
// them, found without reading the lines into a tree: the depth at the run's
// end, and so where the next run starts, is known before the run is read.
struct LineRunShape {
  std::uint64_t lines = 0;
  std::int64_t depthChange = 0;
  // The lowest depth, from the run's start, at which a line that opens,
  // closes or holds an attribute is met; none such: the largest value.
  std::int64_t lowest = INT64_MAX;
  // False where the run holds what only reading the text in one go takes
  // right: a 0x1A byte, a last line without its line feed, or, for the
  // text's first lines, a first line that opens no group plainly.
  bool plain = true;
};
LineRunShape shapeOfLines(std::string_view lines, bool startsText);

// Reads a text source that arrives in pieces, exactly as read from a file:
// lines may run across pieces, carriage returns are dropped wherever they
// stand and a 0x1A byte ends the text. Every distinct string is kept in the
// tree's own store, so a piece may be reused once it has been read.
class TextSourceReader {
 public:
  explicit TextSourceReader(TextTree& tree);

  // About how many bytes the whole text holds, when known: the string
  // index then grows at once to what the text so far says the whole needs.
  void expectBytes(std::uint64_t total) { expectedBytes_ = total; }

  // A line longer than this that holds no brace or "=" so far is passed
  // over, not held, when the pieces come from a source that can give it
  // again (see readAgainFrom).
  static constexpr std::size_t kMostHeldUnknown = std::size_t{4} << 20;
  // The pieces are `source`'s bytes, in order from its first: a line longer
  // than kMostHeldUnknown is then held only when it turns out to be kept (or
  // to be the first), read again from `source`. An ignored line of any
  // length takes no memory.
  void readAgainFrom(ByteSource& source) { source_ = &source; }

  // Reads one part of a larger text, read apart from the parts before it:
  // the part starts inside `depth` open groups (its spanning groups) after
  // `linesBefore` lines. Their closing lines and the attributes the part
  // gives them are kept in edges() instead of the tree.
  void startInside(std::size_t depth, std::uint64_t linesBefore);

  // Takes the next piece. A fault ends the reading: later calls give it again.
  std::optional<Fault> read(std::string_view piece);
  // After the last piece: the faults that only the whole text shows.
  std::optional<Fault> finish();

  // Whether a 0x1A byte ended the text.
  bool ended() const { return ended_; }
  // The bytes the records of the groups so far take in the file.
  std::uint64_t recordBytes() const { return recordBytes_; }

  // Where a part meets the parts around it, once its last piece is read.
  struct SpanningGroup {
    std::vector<TextAttribute> attributes;  // given in this part, in order
    std::uint32_t end = 0;                  // groups.size() at its closing line
    bool closed = false;
  };
  struct OpenAtEnd {
    std::uint32_t group;
    std::uint32_t first;  // its attributes: attributes[first, first + count)
    std::uint32_t count;  //   then `more`
    std::vector<TextAttribute> more;
  };
  struct Edges {
    std::vector<SpanningGroup> startedInside;  // by level, outermost first
    // The groups this part opened that are open at its end, outermost
    // first; spanning groups still open lie outside them.
    std::vector<OpenAtEnd> openAtEnd;
  };
  Edges edges();

 private:
  // A group whose closing line has not come yet. Its attributes are one run
  // in the tree's list as long as no child's attributes came between them;
  // once one did, the rest waits in the level's side list and the whole run
  // is moved to the end of the list when the group closes.
  struct OpenGroup {
    std::uint32_t group;
    std::uint32_t first;
    std::uint32_t count;  // in the first run
    bool split;
    bool spanning;  // opened before this part; `group` is then its level
  };

  void take(const RawLine& raw, bool endsInLineFeed);
  // A line passed over (see readAgainFrom): `bytes` more of it.
  void passOver(std::string_view bytes);
  // Its end: taken as an ignored line, or read again and taken whole.
  void endPassedOver(bool endsInLineFeed);
  void rootLine(std::string_view text);
  void line(std::string_view text, LineKind kind, std::size_t equalsAt);
  void openGroup(std::string_view name, std::size_t indent);
  void addAttribute(std::string_view key, std::string_view value);
  void closeGroup();

  // Strings are numbered a run at a time (StringTable::internRun): each is
  // noted with the word its number goes to, and the run is numbered when it
  // is full, before the bytes it points into are reused and before any
  // attribute is copied.
  enum class StringUse : std::uint8_t { groupName, key, value };
  struct PendingString {
    std::uint32_t index;  // of the group or attribute
    StringUse use;
  };
  void numberLater(std::string_view text, std::uint32_t index, StringUse use);
  void numberPending();

  TextTree& tree_;
  std::array<std::string_view, StringTable::kRunLength> pendingText_;
  std::array<std::uint32_t, StringTable::kRunLength> pendingHash_;
  std::array<PendingString, StringTable::kRunLength> pendingUse_;
  std::size_t pendingCount_ = 0;
  std::uint64_t expectedBytes_ = 0;
  std::uint64_t bytesBefore_ = 0;  // in the pieces before this one
  std::uint64_t bytesDone_ = 0;    // through the last line taken
  BracketTracker<OpenGroup> brackets_;
  std::vector<std::vector<TextAttribute>> waiting_;  // by level
  std::vector<SpanningGroup> spanning_;              // by level
  std::string carry_;                                // a line begun in an earlier piece
  std::uint64_t carryFrom_ = 0;                      // where it began, from the first byte read
  ByteSource* source_ = nullptr;
  // A long line being passed over: where it began, how long it is so far,
  // the braces, "=" and carriage returns it holds, and whether it holds
  // nothing but carriage returns.
  bool passing_ = false;
  std::uint64_t passedFrom_ = 0;
  std::uint64_t passedBytes_ = 0;
  unsigned passedSeen_ = 0;
  bool passedOnlyReturns_ = true;
  std::string cleaned_;  // a line without its carriage returns
  std::uint64_t lineNumber_ = 0;
  std::uint64_t recordBytes_ = 0;
  std::optional<Fault> fault_;
  bool ended_ = false;  // a 0x1A byte was read
};

// Fills an empty `tree` from the whole of `text`, as TextSourceReader does.
// Faults: a blank text, a
// misplaced first brace (line 1), a line too short for its indentation or an
// attribute without room for a value (that line), unbalanced brackets (the
// surplus closing line, a line that opens a group or holds an attribute after
// the root has closed, or the opening line of the group that the indentation
// first shows was left open, else of the innermost group left open),
// and a file that would pass 4 GiB.
std::optional<Fault> readTextSource(std::string_view text, TextTree& tree);

// The part of `text` before its first space; `text` becomes the part after
// that space. Without a space the word is the whole text and `text` stays.
std::string_view splitFirstWord(std::string_view& text);

// `line` without its first 3 x depth characters, then without its last 2
// (unless fewer than 2 remain). The line must hold at least 3 x depth characters.
std::string_view childGroupName(std::string_view line, std::size_t depth);

}  // namespace vell::detail
