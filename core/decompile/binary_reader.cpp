#include "binary_reader.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "shared/console.hpp"
#include "shared/files.hpp"
#include "shared/messages.hpp"
#include "shared/prefetch.hpp"

namespace vell {

namespace {

constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
constexpr std::uint64_t kFirstRecord = 8;
constexpr std::uint64_t kFixedRecordBytes = 16;
constexpr std::uint64_t kPairBytes = 8;
constexpr std::size_t kLargeList = std::size_t{2} << 20;

[[noreturn]] void stopDamaged(std::string_view reason) {
  std::string message(msg::kDamagedPrefix);
  message += reason;
  message += ')';
  fatalStop(message, Layout::spaced);
}

// Little-endian word at `at`; the caller has checked that 4 bytes are there.
std::uint32_t wordAt(std::string_view file, std::uint64_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Reserves room for `count` entries. A list of 2 MiB or more (the root's
// children, the strings of a large pool) is memory of its own, whose first
// touch would otherwise cost a fault every small page: it asks for large
// pages.
template <typename T>
void reserveLarge(std::vector<T>& list, std::size_t count) {
  list.reserve(count);
  const std::size_t bytes = list.capacity() * sizeof(T);
  if (bytes >= kLargeList) platform::preferLargePages(list.data(), bytes);
}

// A hint that the bytes at `p` are read soon.
inline void prefetch(const char* p) { prefetchBytes(p, 1); }

// Where the next record of each depth is expected. Entry k: the next sibling
// of the group last placed at depth k, or the first child of the group at
// depth k - 1. The shallow depths, all that most files have, are compared
// one by one; deeper ones go through a min-heap over (position, depth),
// which finds the lowest depth that expects a given position without
// scanning every level, so deep trees read in n log n rather than
// n x depth.
class ExpectedPositions {
 public:
  ExpectedPositions() : entries_{0} {}  // entry 0 starts at 0, which never matches

  std::size_t size() const { return entries_.size(); }
  std::uint32_t at(std::size_t depth) const { return entries_[depth]; }

  void set(std::size_t depth, std::uint32_t position) {
    entries_[depth] = position;
    if (depth >= kScannedDepths) heap_.push({position, depth});
  }
  void append(std::uint32_t position) {
    entries_.push_back(position);
    if (entries_.size() > kScannedDepths) heap_.push({position, entries_.size() - 1});
  }
  void cut(std::size_t count) { entries_.resize(count); }

  // The lowest depth <= maxDepth whose entry equals `position`, or -1. Every
  // queued position up to `position` is dropped: record positions only grow,
  // so none of them can match again.
  long long lowestMatch(std::uint32_t position, std::size_t maxDepth) {
    long long found = -1;
    // Depth 0 is skipped: the root's entry is never set, as a root with a
    // sibling is refused.
    const std::size_t scanEnd = std::min({maxDepth + 1, entries_.size(), kScannedDepths});
    for (std::size_t depth = 1; depth < scanEnd; ++depth) {
      if (entries_[depth] == position) {
        found = (long long)depth;
        break;
      }
    }
    // The heap holds deeper entries only, so a match there never beats one above.
    while (!heap_.empty() && heap_.top().first <= position) {
      auto [queued, depth] = heap_.top();
      heap_.pop();
      bool current = depth < entries_.size() && entries_[depth] == queued;
      if (found < 0 && queued == position && current && depth <= maxDepth) found = (long long)depth;
    }
    return found;
  }

 private:
  static constexpr std::size_t kScannedDepths = 16;
  using Entry = std::pair<std::uint32_t, std::size_t>;
  std::vector<std::uint32_t> entries_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
};

// How many records the sibling chain that starts at `first` links, read from
// the links alone: the number of children the group whose first child lies
// at `first` will get in a well-formed file. Used only to size that group's
// child list once; the walk stops at a link that does not lead forward to a
// whole record inside the record area, and after `limit` records (at least
// 1). The caller's limit is what is left of one budget for the whole file,
// so all walks together cost no more than one look per record.
//
// Each link is read from a part of the file not read before, and the next
// one lies some way ahead, so the walk asks for the 2 KiB of the file just
// ahead of each record to be fetched into the cache. What was asked for
// once is not asked for again, and a step asks for at most those 2 KiB, so
// a chain of far jumps costs no more than one of short ones.
std::size_t countSiblingChain(std::string_view file, std::uint64_t first, std::uint64_t poolStart,
                              std::size_t limit) {
  constexpr std::uint64_t kLine = 64;
  constexpr std::uint64_t kAhead = 32 * kLine;
  std::size_t count = 1;
  std::uint64_t at = first;
  std::uint64_t fetched = first;  // the file is asked for up to here
  while (count < limit) {
    if (fetched < at) fetched = at;
    const std::uint64_t until = std::min(at + kAhead, poolStart);
    for (; fetched < until; fetched += kLine) prefetch(file.data() + fetched);
    const std::uint32_t next = wordAt(file, at + 4);
    if (next == kNoLink || next <= at || next + kFixedRecordBytes > poolStart) break;
    at = next;
    ++count;
  }
  return count;
}

}  // namespace

void readStringPool(std::string_view file, StringPool& pool) {
  const std::uint64_t fileSize = file.size();
  if (fileSize == 0) fatalStop(msg::kBinaryBlank, Layout::spaced);
  if (fileSize < 12) stopDamaged(msg::damaged::kTooShort);
  if (fileSize > 0xFFFFFFFFull) stopDamaged(msg::damaged::kTooLarge);
  const std::uint64_t poolStart = wordAt(file, 8);
  if (poolStart <= kFirstRecord || poolStart > fileSize) stopDamaged(msg::damaged::kPoolStart);
  if (poolStart == fileSize) return;  // no strings: the caller reports it
  if (file.back() != '\0') stopDamaged(msg::damaged::kUnterminated);

  // One string per zero byte: the lists are sized once, not grown step by
  // step, which for a pool of millions of strings would copy them again and
  // again.
  const std::string_view poolBytes = file.substr(std::size_t(poolStart));
  const auto count = std::size_t(std::count(poolBytes.begin(), poolBytes.end(), '\0'));
  reserveLarge(pool.strings, pool.strings.size() + count);
  reserveLarge(pool.offsets, pool.offsets.size() + count);

  std::uint64_t next = poolStart;
  while (next < fileSize) {
    const char* begin = file.data() + next;
    const char* zero = static_cast<const char*>(std::memchr(begin, 0, std::size_t(fileSize - next)));
    std::size_t length = std::size_t(zero - begin);  // a zero byte ends the file, so one is found
    pool.strings.emplace_back(begin, length);
    pool.offsets.push_back(std::uint32_t(next));
    next += length + 1;
  }
  // Tree reassembly looks up every name, key and value by offset.
  indexOffsets(pool);
}

void readGroupRecords(std::string_view file, Group& root, std::uint32_t poolStart) {
  if (poolStart > file.size()) stopDamaged(msg::damaged::kPoolStart);
  std::uint64_t position = kFirstRecord;
  // path[k] is the group of depth k on the way down to the group placed last.
  // Each is the last child of the one before it, so appending to the last
  // never moves any of them.
  std::vector<Group*> path{&root};
  ExpectedPositions expected;
  // Child lists sized ahead from sibling chains hold, all together, no more
  // groups than the record area has records: in a hostile file many groups
  // can count the same long chain, which must not reserve memory for each.
  // The same budget bounds the walks, so even a group with a very long list
  // of children (often the root) gets it at its final size at once.
  std::uint64_t childSlotsLeft =
      poolStart > kFirstRecord ? (poolStart - kFirstRecord) / kFixedRecordBytes : 0;

  while (position < poolStart) {
    if (position + kFixedRecordBytes > poolStart) stopDamaged(msg::damaged::kRecordOverrun);
    const std::uint32_t here = std::uint32_t(position);
    const std::size_t level = path.size() - 1;

    long long sibling = expected.lowestMatch(here, level);
    if (sibling >= 0) {
      // Depth 0 never matches: a root with a sibling is refused below.
      std::size_t depth = std::size_t(sibling);
      path.resize(depth);
      expected.cut(depth + 1);
      path.push_back(&path.back()->addChild());
    } else if (expected.size() > level + 1 && expected.at(level + 1) == here) {
      Group& parent = *path.back();
      if (parent.children.empty() && childSlotsLeft != 0) {
        const std::size_t slots =
            countSiblingChain(file, here, poolStart, std::size_t(childSlotsLeft));
        reserveLarge(parent.children, slots);
        childSlotsLeft -= slots;
      }
      path.push_back(&parent.addChild());
    }
    // Otherwise the record is read into the group at the current level.

    Group& group = *path.back();
    const std::size_t depth = path.size() - 1;
    group.nameOffset = wordAt(file, position);
    group.depth = std::int32_t(depth);
    const std::uint32_t nextSibling = wordAt(file, position + 4);
    const std::uint32_t firstChild = wordAt(file, position + 8);
    const std::int32_t attributeCount = std::int32_t(wordAt(file, position + 12));
    position += kFixedRecordBytes;

    if (nextSibling != kNoLink) {
      if (depth == 0) stopDamaged(msg::damaged::kRootSibling);
      expected.set(depth, nextSibling);
    }
    if (firstChild != kNoLink) expected.append(firstChild);

    if (attributeCount > 0) {
      const std::uint64_t pairBytes = kPairBytes * std::uint64_t(attributeCount);
      if (position + pairBytes > poolStart) stopDamaged(msg::damaged::kRecordOverrun);
      // Sized once, for the group's first record with pairs. A group that
      // takes in further records grows its lists the usual way: reserving
      // the exact new size each time would copy them whole for every record,
      // quadratic in a file of many records read into one group.
      const std::size_t count = std::size_t(attributeCount);
      if (group.keyOffsets.empty()) {
        group.keyOffsets.reserve(count);
        group.valueOffsets.reserve(count);
      }
      const std::size_t first = group.keyOffsets.size();
      group.keyOffsets.resize(first + count);
      group.valueOffsets.resize(first + count);
      std::uint32_t* keys = group.keyOffsets.data() + first;
      std::uint32_t* values = group.valueOffsets.data() + first;
      for (std::size_t i = 0; i < count; ++i) {
        keys[i] = wordAt(file, position);
        values[i] = wordAt(file, position + 4);
        position += kPairBytes;
      }
    }
  }
}

void readBinaryFile(std::string_view file, StringPool& pool, Group& root) {
  readStringPool(file, pool);
  if (pool.offsets.empty()) fatalStop(msg::kNoEntries, Layout::spaced);
  readGroupRecords(file, root, pool.offsets.front());
}

}  // namespace vell
