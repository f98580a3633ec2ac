#include "binary_walk.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "vell/reading.hpp"

namespace vell::detail {

namespace {

// Where the next record of each depth is expected. Entry k: the next sibling
// of the group last placed at depth k, or the first child of the group at
// depth k - 1. Entry 0 starts at 0, which never matches: no record lies
// before offset 8, and a root with a sibling is refused.
//
// The shallow depths, all that most files have, are compared one by one;
// deeper ones go through a min-heap over (position, depth), which finds the
// lowest depth that expects a given position without scanning every level,
// so deep files are walked in n log n rather than n x depth.
class ExpectedPositions {
 public:
  // `keepLinks`: remember which word announced each entry (a strict walk).
  explicit ExpectedPositions(bool keepLinks) : entries_{0}, links_{0}, keepLinks_(keepLinks) {}

  std::size_t size() const { return entries_.size(); }
  std::uint32_t at(std::size_t depth) const { return entries_[depth]; }

  // `link`: the file position of the word that announced the position, kept
  // until a record takes the entry, so that a strict walk can name a link
  // that no record took.
  void set(std::size_t depth, std::uint32_t position, std::uint32_t link) {
    entries_[depth] = position;
    if (keepLinks_) links_[depth] = link;
    if (depth >= kScannedDepths) heap_.push(queued(position, depth));
  }
  void append(std::uint32_t position, std::uint32_t link) {
    entries_.push_back(position);
    if (keepLinks_) links_.push_back(link);
    if (entries_.size() > kScannedDepths) heap_.push(queued(position, entries_.size() - 1));
  }
  void cut(std::size_t count) {
    entries_.resize(count);
    if (keepLinks_) links_.resize(count);
  }
  void take(std::size_t depth) {
    if (keepLinks_) links_[depth] = 0;
  }
  // The word of a link at `depth` or deeper that no record took; 0 when none.
  std::uint32_t untakenFrom(std::size_t depth) const {
    for (std::size_t k = depth; k < links_.size(); ++k) {
      if (links_[k] != 0) return links_[k];
    }
    return 0;
  }
  std::uint32_t untakenAt(std::size_t depth) const { return links_[depth]; }

  // The lowest depth in 1..maxDepth whose entry equals `position`, or -1.
  long long lowestMatch(std::uint32_t position, std::size_t maxDepth) {
    long long found = -1;
    const std::size_t scanEnd = std::min({maxDepth + 1, entries_.size(), kScannedDepths});
    for (std::size_t depth = 1; depth < scanEnd; ++depth) {
      if (entries_[depth] == position) {
        found = (long long)depth;
        break;
      }
    }
    if (!heap_.empty()) found = lowestQueuedMatch(position, maxDepth, found);
    return found;
  }

 private:
  // Every queued position up to `position` is dropped: record positions
  // only grow, so none of them can match again. The heap holds the deeper
  // entries only, so a match there never beats one found by the scan. An
  // entry is queued again each time it is set, so a queued one counts only
  // while it is still the entry's value.
  long long lowestQueuedMatch(std::uint32_t position, std::size_t maxDepth, long long found) {
    while (!heap_.empty() && std::uint32_t(heap_.top() >> 32) <= position) {
      const std::uint64_t top = heap_.top();
      heap_.pop();
      const auto at = std::uint32_t(top >> 32);
      const auto depth = std::size_t(top & 0xFFFFFFFFu);
      const bool current = depth < entries_.size() && entries_[depth] == at;
      if (found < 0 && at == position && current && depth <= maxDepth) found = (long long)depth;
    }
    return found;
  }

  static constexpr std::size_t kScannedDepths = 16;
  // Position in the high half and depth in the low half, so that the
  // smallest value is the lowest position and, among equal ones, the lowest
  // depth. Depths are below 2^28: every record takes 16 bytes of a file
  // under 4 GiB.
  static std::uint64_t queued(std::uint32_t position, std::size_t depth) {
    return std::uint64_t(position) << 32 | std::uint64_t(depth);
  }
  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> links_;  // 0: taken by a record, or no link (entry 0)
  const bool keepLinks_;
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> heap_;
};

// The walk's state: the path of groups down to the current one, which is
// always the last group begun, and the positions the next records may take.
class RecordWalk {
 public:
  RecordWalk(const BinaryFile& file, GroupVisitor& visitor)
      : file_(file),
        visitor_(visitor),
        strict_(file.strictness != Strictness::lenient),
        textChecked_(file.strictness == Strictness::strictText) {}

  std::optional<Fault> run() {
    path_.push_back(0);
    current_ = WalkedGroup{0, 0, std::uint32_t(kHeaderSize), std::uint32_t(kHeaderSize), 0};
    std::uint64_t position = kHeaderSize;
    while (position < file_.poolStart) {
      if (position + kRecordFixedSize > file_.poolStart) {
        return Fault::atPosition(FaultKind::damagedRecordOverrun, position);
      }
      if (std::optional<Fault> fault = placeRecord(std::uint32_t(position))) return fault;
      if (std::optional<Fault> fault = readRecord(position)) return fault;
    }
    if (strict_) {
      if (const std::uint32_t link = expected_.untakenFrom(1)) return linkFault(link);
    }
    visitor_.group(current_, path_.size() - 1);
    closeFrom(0, false);
    // A damaged file is damaged first: a string its text cannot carry is told
    // only of a file found sound.
    return uncarried_;
  }

 private:
  static Fault linkFault(std::uint32_t word) {
    return Fault::atPosition(FaultKind::damagedLink, word);
  }

  // Decides which group the record at `here` belongs to: the next child of
  // the lowest level that expects it, the first child of the current group,
  // or else the current group itself, whose records lie back to back. A
  // strict walk refuses the last, and a link that the placement passes over.
  std::optional<Fault> placeRecord(std::uint32_t here) {
    const std::size_t level = path_.size() - 1;
    const long long sibling = expected_.lowestMatch(here, level);
    if (sibling >= 0) {
      const auto depth = std::size_t(sibling);
      if (strict_) {
        if (const std::uint32_t link = expected_.untakenFrom(depth + 1)) return linkFault(link);
      }
      visitor_.group(current_, level);
      closeFrom(depth, true);
      expected_.cut(depth + 1);
      expected_.take(depth);
      begin(here);
    } else if (expected_.size() > level + 1 && expected_.at(level + 1) == here) {
      expected_.take(level + 1);
      visitor_.group(current_, level);
      begin(here);
    } else if (strict_ && here != kHeaderSize) {
      return Fault::atPosition(FaultKind::damagedStrayRecord, here);
    }
    return std::nullopt;
  }

  void begin(std::uint32_t firstRecord) {
    const std::uint32_t id = current_.id + 1;
    path_.push_back(id);
    current_ = WalkedGroup{id, 0, firstRecord, firstRecord, 0};
  }

  // Every group on the path from `depth` down leaves it, deepest first: its
  // subtree ends before the group begun next. The one at `depth` is followed
  // by its next sibling when `bySibling`.
  void closeFrom(std::size_t depth, bool bySibling) {
    const std::uint32_t end = current_.id + 1;
    for (std::size_t k = path_.size(); k-- > depth;) {
      visitor_.closed(path_[k], k, end, bySibling && k == depth);
    }
    path_.resize(depth);
  }

  // Reads the record at `position` into the current group and moves past it.
  std::optional<Fault> readRecord(std::uint64_t& position) {
    const std::uint64_t at = position;
    const char* record = file_.file.data() + position;
    const std::size_t depth = path_.size() - 1;
    current_.nameOffset = loadLittleEndian32(record + kRecordName);
    const std::uint32_t nextSibling = loadLittleEndian32(record + kRecordNextSibling);
    const std::uint32_t firstChild = loadLittleEndian32(record + kRecordFirstChild);
    const auto attributeCount = std::int32_t(loadLittleEndian32(record + kRecordAttributeCount));
    position += kRecordFixedSize;
    if (nextSibling != kNoLink) {
      if (depth == 0) {
        return Fault::atPosition(FaultKind::damagedRootSibling, at + kRecordNextSibling);
      }
      // A strict walk has placed every group by a link it took.
      if (strict_ && expected_.untakenAt(depth) != 0) return linkFault(expected_.untakenAt(depth));
      expected_.set(depth, nextSibling, std::uint32_t(at + kRecordNextSibling));
    }
    if (firstChild != kNoLink) expected_.append(firstChild, std::uint32_t(at + kRecordFirstChild));
    if (attributeCount < 0 && strict_) {
      return Fault::atPosition(FaultKind::damagedAttributeCount, at + kRecordAttributeCount);
    }
    // A count with the top bit set reads no pairs.
    if (attributeCount > 0) {
      const std::uint64_t pairBytes = kPairSize * std::uint64_t(attributeCount);
      // The record's attribute count asks for more pairs than fit.
      if (position + pairBytes > file_.poolStart) {
        return Fault::atPosition(FaultKind::damagedRecordOverrun, at + kRecordAttributeCount);
      }
      position += pairBytes;
      // At most (4 GiB) / 8 pairs fit in a file: the sum stays in 32 bits.
      current_.attributeCount += std::uint32_t(attributeCount);
    }
    current_.recordsEnd = std::uint32_t(position);
    if (strict_) return checkStrings(at, attributeCount, depth == 0);
    return std::nullopt;
  }

  // A strict walk's look at the strings a record names, name first.
  std::optional<Fault> checkStrings(std::uint64_t record, std::int32_t pairs, bool root) {
    const bool text = file_.poolBreaksLines || (textChecked_ && root);
    const std::uint64_t name = record + kRecordName;
    if (auto fault = checkOffset(file_, name)) return fault;
    if (text) carried(name, root ? TextRole::rootName : TextRole::name);
    std::uint64_t pair = record + kRecordFixedSize;
    for (std::int32_t i = 0; i < pairs; ++i, pair += kPairSize) {
      if (auto fault = checkOffset(file_, pair + kPairKey)) return fault;
      if (auto fault = checkOffset(file_, pair + kPairValue)) return fault;
      if (!text) continue;
      carried(pair + kPairKey, TextRole::key);
      carried(pair + kPairValue, TextRole::value);
    }
    return std::nullopt;
  }

  // Keeps the first string its text line would not read back.
  void carried(std::uint64_t position, TextRole role) {
    if (!uncarried_) uncarried_ = checkCarried(file_, position, role);
  }

  const BinaryFile& file_;
  GroupVisitor& visitor_;
  const bool strict_;
  const bool textChecked_;           // strings must read back from their text lines
  std::optional<Fault> uncarried_;   // the first string that does not, told at the end
  std::vector<std::uint32_t> path_;  // ids of the groups down to the current one
  WalkedGroup current_{};
  ExpectedPositions expected_{strict_};
};

}  // namespace

namespace {

// Whether a byte of the pool other than a space can break a text line.
bool poolBreaksLines(std::string_view pool) {
  for (const char byte : pool) {
    const unsigned char breaks = textBreaks((unsigned char)byte);
    if (breaks != 0 && breaks != (1u << unsigned(TextRole::rootName))) return true;
  }
  return false;
}

// The start of the reason for a file that ends too soon.
std::string cutShort(std::uint64_t fileSize) {
  return "the file is cut short: it ends after " + std::to_string(fileSize) + " bytes";
}

// Where the pool's last string starts: after the last zero byte before the
// end of the file, or at the pool's start when there is none.
std::uint64_t lastStringStart(std::string_view bytes, std::uint64_t poolStart) {
  std::uint64_t start = bytes.size();
  while (start > poolStart && bytes[start - 1] != '\0') --start;
  return start;
}

}  // namespace

std::string describeUncarried(std::string_view text, std::size_t at, TextRole role) {
  constexpr std::size_t kShown = 40;
  static constexpr const char* kRoles[] = {"the root's name", "the name", "the key", "the value"};
  std::string described = kRoles[std::size_t(role)];
  described += " \"";
  for (const char byte : text.substr(0, kShown)) {
    if (byte == '\n') {
      described += "\\n";
    } else if (byte == '\r') {
      described += "\\r";
    } else if (byte == 0x1A) {
      described += "\\x1a";
    } else {
      described += byte;
    }
  }
  if (text.size() > kShown) described += "...";
  described += "\" holds ";
  switch (text[at]) {
    case '\n': return described + "a line end: its line would read back as two lines";
    case '\r': return described + "a carriage return, which reading drops";
    case 0x1A: return described + "a 0x1A byte, where reading stops";
    case '{': return described + "\"{\": its line would read back as an opening line";
    case '}': return described + "\"}\": its line would read back as a closing line";
    case '=': return described + "\"=\": its line would read back split at it";
    default: return described + "a space: the name would read back cut at it";
  }
}

std::string_view BinaryFile::stringAt(std::uint32_t offset) const {
  if (!namesString(offset)) return {};
  const char* begin = file.data() + offset;
  const std::size_t left = file.size() - offset;
  // The check found a zero byte at the end, but the bytes may have changed
  // since (a caller's buffer, a shared mapping): without one the string runs
  // to the end of the file.
  const auto* zero = static_cast<const char*>(std::memchr(begin, 0, left));
  return {begin, zero != nullptr ? std::size_t(zero - begin) : left};
}

std::optional<Fault> checkBinaryFile(std::string_view bytes, BinaryFile& file,
                                     Strictness strictness) {
  file = BinaryFile{};
  const std::uint64_t fileSize = bytes.size();
  if (fileSize == 0) return Fault(FaultKind::binaryBlank);
  // Read strictly, a text source is named as one, whatever its size.
  if (strictness != Strictness::lenient && detect(bytes) == Form::text) {
    return Fault(FaultKind::textSource);
  }
  if (fileSize < kSmallestFileSize) return Fault(FaultKind::damagedTooShort);
  if (fileSize > kMaxFileSize) return Fault(FaultKind::damagedTooLarge);
  if (strictness != Strictness::lenient && !startsWithHeader(bytes)) {
    return Fault::atPosition(FaultKind::damagedHeader, 0);
  }
  const std::uint32_t poolStart = loadLittleEndian32(bytes.data() + kPoolStartWord);
  // Both faults lie in the word that says where the pool starts. A pool
  // that starts past the end is what a file cut short shows first: the
  // reason says so, and where the file ends.
  if (poolStart <= kHeaderSize) {
    return Fault::withReason(
        FaultKind::damagedPoolStart, kPoolStartWord,
        "the string pool would start at byte " + std::to_string(poolStart) + ", inside the header");
  }
  if (poolStart > fileSize) {
    return Fault::withReason(FaultKind::damagedPoolStart, kPoolStartWord,
                             cutShort(fileSize) + ", before byte " + std::to_string(poolStart) +
                                 " where its string pool starts");
  }
  // The pool always holds the root's name: a file that ends where it starts
  // lost it.
  if (poolStart == fileSize) {
    return Fault::withReason(FaultKind::noEntries, kPoolStartWord,
                             cutShort(fileSize) + ", where its string pool starts");
  }
  if (bytes.back() != '\0') {
    const std::uint64_t lastString = lastStringStart(bytes, poolStart);
    return Fault::withReason(FaultKind::damagedUnterminated, lastString,
                             cutShort(fileSize) + ", inside the string that starts at byte " +
                                 std::to_string(lastString));
  }
  file =
      BinaryFile{bytes, poolStart, strictness,
                 strictness == Strictness::strictText && poolBreaksLines(bytes.substr(poolStart))};
  return std::nullopt;
}

std::optional<Fault> checkOffset(const BinaryFile& file, std::uint64_t position) {
  const std::uint32_t offset = loadLittleEndian32(file.file.data() + position);
  if (file.namesString(offset)) return std::nullopt;
  if (offset >= file.file.size())
    return Fault::atPosition(FaultKind::damagedOffsetPastEnd, position);
  return Fault::atPosition(FaultKind::damagedOffset, position);
}

std::optional<Fault> checkCarried(const BinaryFile& file, std::uint64_t position, TextRole role) {
  const std::string_view text = file.stringAt(loadLittleEndian32(file.file.data() + position));
  const std::size_t at = firstUncarried(text, role);
  if (at == std::string_view::npos) return std::nullopt;
  return Fault::withReason(FaultKind::notTextable, position, describeUncarried(text, at, role));
}

std::optional<Fault> walkBinaryFile(const BinaryFile& file, GroupVisitor& visitor) {
  return RecordWalk(file, visitor).run();
}

std::optional<Fault> checkRecords(const BinaryFile& file) {
  class KeepsNothing final : public GroupVisitor {
    void group(const WalkedGroup&, std::size_t) override {}
    void closed(std::uint32_t, std::size_t, std::uint32_t, bool) override {}
  } keepsNothing;
  return walkBinaryFile(file, keepsNothing);
}

std::size_t countRecords(const BinaryFile& file) {
  std::size_t count = 0;
  std::uint64_t position = kHeaderSize;
  while (position + kRecordFixedSize <= file.poolStart) {
    ++count;
    position += recordBytes(
        pairsOf(loadLittleEndian32(file.file.data() + position + kRecordAttributeCount)));
  }
  return count;
}

}  // namespace vell::detail
