#include "binary_index.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>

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
// so deep files are indexed in n log n rather than n x depth.
class ExpectedPositions {
 public:
  ExpectedPositions() : entries_{0} {}

  std::size_t size() const { return entries_.size(); }
  std::uint32_t at(std::size_t depth) const { return entries_[depth]; }

  void set(std::size_t depth, std::uint32_t position) {
    entries_[depth] = position;
    if (depth >= kScannedDepths) heap_.push(queued(position, depth));
  }
  void append(std::uint32_t position) {
    entries_.push_back(position);
    if (entries_.size() > kScannedDepths) heap_.push(queued(position, entries_.size() - 1));
  }
  void cut(std::size_t count) { entries_.resize(count); }

  // The lowest depth in 1..maxDepth whose entry equals `position`, or -1.
  // Every queued position up to `position` is dropped: record positions
  // only grow, so none of them can match again.
  long long lowestMatch(std::uint32_t position, std::size_t maxDepth) {
    long long found = -1;
    const std::size_t scanEnd = std::min({maxDepth + 1, entries_.size(), kScannedDepths});
    for (std::size_t depth = 1; depth < scanEnd; ++depth) {
      if (entries_[depth] == position) {
        found = (long long)depth;
        break;
      }
    }
    // The heap holds the deeper entries only, so a match there never beats
    // one found above. An entry is queued again each time it is set, so a
    // queued one counts only while it is still the entry's value.
    while (!heap_.empty() && std::uint32_t(heap_.top() >> 32) <= position) {
      const std::uint64_t top = heap_.top();
      heap_.pop();
      const std::uint32_t at = std::uint32_t(top >> 32);
      const std::size_t depth = std::size_t(top & 0xFFFFFFFFu);
      const bool current = depth < entries_.size() && entries_[depth] == at;
      if (found < 0 && at == position && current && depth <= maxDepth) found = (long long)depth;
    }
    return found;
  }

 private:
  static constexpr std::size_t kScannedDepths = 16;
  // Position in the high half and depth in the low half, so that the
  // smallest value is the lowest position and, among equal ones, the lowest
  // depth. Depths are below 2^28: every record takes 16 bytes of a file
  // under 4 GiB.
  static std::uint64_t queued(std::uint32_t position, std::size_t depth) {
    return std::uint64_t(position) << 32 | std::uint64_t(depth);
  }
  std::vector<std::uint32_t> entries_;
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> heap_;
};

// How many records lie back to back from offset 8 up to the pool, counted
// from their attribute counts alone; stops where a record would cross the
// pool, which indexing then reports. A file has at most this many groups, and
// in a well-formed file exactly this many: the group list is sized once from
// it, never from more than the file's bytes can hold.
std::size_t countRecords(const char* bytes, std::uint64_t poolStart) {
  std::size_t count = 0;
  std::uint64_t position = kHeaderSize;
  while (position + kRecordFixedSize <= poolStart) {
    ++count;
    const auto attributeCount = std::int32_t(loadWord(bytes + position + 12));
    position += kRecordFixedSize;
    if (attributeCount > 0) position += kPairSize * std::uint64_t(attributeCount);
  }
  return count;
}

IndexedGroup newGroup(std::uint32_t firstRecord) {
  return IndexedGroup{0, firstRecord, firstRecord, 0, 0, kNoGroup};
}

}  // namespace

std::string_view BinaryIndex::stringAt(std::uint32_t offset) const {
  if (offset < poolStart || offset >= file.size()) return {};
  if (offset != poolStart && file[offset - 1] != '\0') return {};
  const char* begin = file.data() + offset;
  // The file ends with a zero byte, so one is always found.
  const auto* zero = static_cast<const char*>(std::memchr(begin, 0, file.size() - offset));
  return {begin, std::size_t(zero - begin)};
}

std::optional<Fault> indexBinaryFile(std::string_view file, BinaryIndex& index) {
  index.file = {};
  index.poolStart = 0;
  index.groups.clear();

  const std::uint64_t fileSize = file.size();
  if (fileSize == 0) return Fault(FaultKind::binaryBlank);
  if (fileSize < 12) return Fault(FaultKind::damagedTooShort);
  if (fileSize > kMaxFileSize) return Fault(FaultKind::damagedTooLarge);
  const std::uint32_t poolStart = loadWord(file.data() + 8);
  if (poolStart <= kHeaderSize || poolStart > fileSize) return Fault(FaultKind::damagedPoolStart);
  if (poolStart == fileSize) return Fault(FaultKind::noEntries);
  if (file.back() != '\0') return Fault(FaultKind::damagedUnterminated);

  std::vector<IndexedGroup>& groups = index.groups;
  groups.reserve(countRecords(file.data(), poolStart));
  // path[k] is the group of depth k on the way down to the group placed
  // last, which is always the last group made.
  std::vector<std::uint32_t> path{0};
  groups.push_back(newGroup(std::uint32_t(kHeaderSize)));
  ExpectedPositions expected;

  // Every group on the path from `depth` down leaves it: its subtree ends
  // before the group made next.
  const auto closeFrom = [&](std::size_t depth) {
    const auto next = std::uint32_t(groups.size());
    for (std::size_t k = depth; k < path.size(); ++k) groups[path[k]].end = next;
    path.resize(depth);
  };

  const char* bytes = file.data();
  std::uint64_t position = kHeaderSize;
  while (position < poolStart) {
    if (position + kRecordFixedSize > poolStart) return Fault(FaultKind::damagedRecordOverrun);
    const auto here = std::uint32_t(position);
    const std::size_t level = path.size() - 1;

    const long long sibling = expected.lowestMatch(here, level);
    if (sibling >= 0) {
      // The next child of the group at depth `sibling` - 1.
      const auto depth = std::size_t(sibling);
      const std::uint32_t previous = path[depth];
      closeFrom(depth);
      expected.cut(depth + 1);
      groups[previous].nextSibling = std::uint32_t(groups.size());
      path.push_back(std::uint32_t(groups.size()));
      groups.push_back(newGroup(here));
    } else if (expected.size() > level + 1 && expected.at(level + 1) == here) {
      // The first child of the group at the current level.
      path.push_back(std::uint32_t(groups.size()));
      groups.push_back(newGroup(here));
    }
    // Otherwise the record is read into the group at the current level,
    // which is the last group made: its records lie back to back.

    const std::size_t depth = path.size() - 1;
    IndexedGroup& group = groups.back();
    group.nameOffset = loadWord(bytes + position);
    const std::uint32_t nextSibling = loadWord(bytes + position + 4);
    const std::uint32_t firstChild = loadWord(bytes + position + 8);
    const auto attributeCount = std::int32_t(loadWord(bytes + position + 12));
    position += kRecordFixedSize;

    if (nextSibling != kNoLink) {
      if (depth == 0) return Fault(FaultKind::damagedRootSibling);
      expected.set(depth, nextSibling);
    }
    if (firstChild != kNoLink) expected.append(firstChild);

    // A count with the top bit set reads no pairs.
    if (attributeCount > 0) {
      const std::uint64_t pairBytes = kPairSize * std::uint64_t(attributeCount);
      if (position + pairBytes > poolStart) return Fault(FaultKind::damagedRecordOverrun);
      position += pairBytes;
      // At most (4 GiB) / 8 pairs fit in a file: the sum stays in 32 bits.
      group.attributeCount += std::uint32_t(attributeCount);
    }
    group.recordsEnd = std::uint32_t(position);
  }
  closeFrom(0);

  index.file = file;
  index.poolStart = poolStart;
  return std::nullopt;
}

}  // namespace vell::detail
