#pragma once
// A binary file read record by record, in one pass and in file order. The
// walk finds which records make up each group, the depth of each group and
// where each subtree ends, and tells a visitor as it goes: the decompiler
// writes the text as the groups come, the document keeps an index of them.
// Nothing is kept per group here; the walk holds one entry per level of the
// path down to the current group.
//
// The file is hostile: every position is computed in 64 bits and checked
// against the file before it is read, and what the format cannot describe is
// refused with a fault.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/layout.hpp"
#include "format/text_layout.hpp"
#include "vell/fault.hpp"
#include "vell/reading.hpp"

namespace vell::detail {

// What a walk refuses beyond what every reading refuses.
enum class Strictness : std::uint8_t {
  lenient,     // as the programs read
  strict,      // the header, every offset and link, no stray record, no negative count
  strictText,  // strict, and every string must read back from its text line as it is
};

// What a reading refuses of the file itself: the strings' text form aside,
// which only decompiling looks at.
inline Strictness strictnessOf(Reading reading) {
  return reading == Reading::strict ? Strictness::strict : Strictness::lenient;
}

// A binary file whose size, pool start and last byte have been checked.
// The bytes may change after the check (a caller's buffer, a shared
// mapping): every read below takes them as they are now and stays inside
// `file` whatever they hold, trusting only the size and the pool start kept
// here.
struct BinaryFile {
  std::string_view file;
  std::uint32_t poolStart = 0;
  Strictness strictness = Strictness::lenient;
  // strictText only: some pool byte other than a space can break a string's
  // text line. Most pools hold none, and their strings need no look of their
  // own then. Found once, when the file is checked.
  bool poolBreaksLines = false;

  // The string whose offset is `offset`: an offset names a string exactly
  // when it lies inside the pool and is the pool's start or follows a zero
  // byte; the string runs to the next zero byte, or to the end of the file
  // where there is none. Any other offset gives the empty string.
  std::string_view stringAt(std::uint32_t offset) const;
  // Whether `offset` names a string as stringAt reads it.
  bool namesString(std::uint32_t offset) const {
    return offset >= poolStart && offset < file.size() &&
           (offset == poolStart || file[offset - 1] == '\0');
  }
};

// Checks what the file's size and header alone show. The fault is the one
// decompiling the same bytes reports. The walks of `file` then refuse what
// `strictness` says.
std::optional<Fault> checkBinaryFile(std::string_view bytes, BinaryFile& file,
                                     Strictness strictness = Strictness::lenient);

// A strict reading's fault for the offset word at `position` naming no
// string, or nothing when it names one.
std::optional<Fault> checkOffset(const BinaryFile& file, std::uint64_t position);

// What breaks for `text` in `role`, whose byte `at` its line would not read
// back: `the key "k {" holds "{": its line would read back as an opening line`.
std::string describeUncarried(std::string_view text, std::size_t at, TextRole role);

// A strict decompiling's fault for the string that the offset word at
// `position` names in `role`, when its text line would not read it back.
std::optional<Fault> checkCarried(const BinaryFile& file, std::uint64_t position, TextRole role);

// One group with all of its records read. A group's records lie back to
// back; the name is the one stored by its last record.
struct WalkedGroup {
  std::uint32_t id;  // position in document order
  std::uint32_t nameOffset;
  std::uint32_t firstRecord;     // file position of its first record
  std::uint32_t recordsEnd;      // end of its last record
  std::uint32_t attributeCount;  // pairs over all of its records
};

class GroupVisitor {
 public:
  virtual ~GroupVisitor() = default;
  // A group whose records have all been read, in document order.
  virtual void group(const WalkedGroup& group, std::size_t depth) = 0;
  // The subtree of group `id` ends before group `end`, the next group after
  // it in document order (or the number of groups). `bySibling`: group `end`
  // is its next sibling. Told after the group itself, deepest first.
  virtual void closed(std::uint32_t id, std::size_t depth, std::uint32_t end, bool bySibling) = 0;
};

// Walks the records of a checked file. The fault, if any, is told after the
// groups before it; a visitor that must see a sound file whole walks it once
// with a visitor that keeps nothing first.
std::optional<Fault> walkBinaryFile(const BinaryFile& file, GroupVisitor& visitor);

// The same walk telling no one: the fault, if any, of a file whose header
// checkBinaryFile has passed.
std::optional<Fault> checkRecords(const BinaryFile& file);

// How many records lie back to back from the header up to the pool, counted
// from their attribute counts alone: a file holds at most this many groups.
std::size_t countRecords(const BinaryFile& file);

// Calls `visit(keyOffset, valueOffset)` for each attribute pair of the
// group, in order, across all of its records. The counts are read again
// here: where they changed since the walk, no pair is read past the group's
// records.
template <typename Visit>
void forEachPair(const BinaryFile& file, const WalkedGroup& group, Visit&& visit) {
  const char* bytes = file.file.data();
  std::uint64_t record = group.firstRecord;
  while (record + kRecordFixedSize <= group.recordsEnd) {
    // A count with the top bit set reads no pairs.
    const auto count = std::int32_t(loadLittleEndian32(bytes + record + kRecordAttributeCount));
    std::uint64_t pair = record + kRecordFixedSize;
    const std::uint64_t fit = (group.recordsEnd - pair) / kPairSize;
    const std::int32_t pairs = count > 0 ? std::int32_t(std::min<std::uint64_t>(fit, count)) : 0;
    for (std::int32_t i = 0; i < pairs; ++i, pair += kPairSize) {
      visit(loadLittleEndian32(bytes + pair + kPairKey),
            loadLittleEndian32(bytes + pair + kPairValue));
    }
    record = pair;
  }
}

}  // namespace vell::detail
