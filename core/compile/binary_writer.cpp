/*
 * Turns a TextTree into the bytes of a binary file in two passes over the same groups. layOutPool
 * measures the records and gives strings their offsets; writeBinaryFile then sends the header, the
 * records and the pool to an OutputBuffer. The PoolLayout joins the two passes: records store
 * string offsets before any string is written, so the pool must come out exactly as it was laid
 * out. The tree therefore has to stay unchanged between the two calls.
 */
#include "binary_writer.hpp"

#include <cstring>
#include <vector>

#include "format/group_order.hpp"
#include "format/layout.hpp"

namespace vell::detail {

namespace {

// Marks a string that has no offset yet. A real offset stays below it, because the header and the
// string's own zero byte also count towards the file limit.
constexpr std::uint32_t kUnplaced = 0xFFFFFFFFu;

std::uint64_t recordSize(const TextGroup& group) { return recordBytes(group.attributeCount); }

// Whether walking the groups meets every string first in number order, as
// it does for every text whose groups hold their attributes before their
// children: the pool is then the string table's store with a zero byte after
// each string.
bool metInNumberOrder(const TextTree& tree) {
  std::uint32_t met = 0;
  // `met` is both the count of different strings so far and the next number due. Numbers 0, 1, 0,
  // 2 pass; 0, 2 fails, since 2 comes while 1 is due.
  auto meet = [&met](std::uint32_t id) {
    if (id == met) ++met;
    return id < met;
  };
  for (const TextGroup& group : tree.groups) {
    if (!meet(group.name)) return false;
    const TextAttribute* attribute = tree.attributes.data() + group.firstAttribute;
    for (std::uint32_t i = 0; i < group.attributeCount; ++i, ++attribute) {
      if (!meet(attribute->key) || !meet(attribute->value)) return false;
    }
  }
  // A string that no group uses would still be counted in the table's stored bytes, so such a tree
  // takes the general path, which leaves the string out.
  return met == tree.strings.size();
}

}  // namespace

// Expects a fresh PoolLayout: `inNumberOrder` is set here but not cleared. After a fault the
// layout is only partly filled.
std::optional<Fault> layOutPool(const TextTree& tree, PoolLayout& pool) {
  std::uint64_t records = 0;
  for (const TextGroup& group : tree.groups) records += recordSize(group);
  pool.recordAreaSize = records;
  if (!fitsInFile(records, 0) || tree.strings.overflowed()) return Fault(FaultKind::tooLarge);

  if (metInNumberOrder(tree)) {
    pool.inNumberOrder = true;
    pool.size = tree.strings.storedBytes() + tree.strings.size();
    if (!fitsInFile(records, pool.size)) return Fault(FaultKind::tooLarge);
    return std::nullopt;
  }
  pool.offsets.assign(tree.strings.size(), kUnplaced);
  std::uint64_t size = 0;
  auto place = [&](std::uint32_t id) {
    // A repeated string keeps its first offset and takes no more room. For "a", "bc", "a" the
    // offsets are 0, 2, 0 and the size is 5.
    if (pool.offsets[id] != kUnplaced) return true;
    const std::uint64_t length = tree.strings.at(id).size();
    // Checked before the offset is narrowed to 32 bits, so the cast below loses nothing.
    if (!fitsInFile(records, size + length + 1)) return false;
    pool.offsets[id] = std::uint32_t(size);
    size += length + 1;
    return true;
  };
  for (const TextGroup& group : tree.groups) {
    if (!place(group.name)) return Fault(FaultKind::tooLarge);
    const TextAttribute* attribute = tree.attributes.data() + group.firstAttribute;
    for (std::uint32_t i = 0; i < group.attributeCount; ++i, ++attribute) {
      if (!place(attribute->key) || !place(attribute->value)) return Fault(FaultKind::tooLarge);
    }
  }
  pool.size = size;
  return std::nullopt;
}

namespace {

void storeRecordHead(char* at, std::uint32_t name, std::uint32_t nextSibling,
                     std::uint32_t firstChild, std::uint32_t attributeCount) {
  storeLittleEndian32(at + kRecordName, name);
  storeLittleEndian32(at + kRecordNextSibling, nextSibling);
  storeLittleEndian32(at + kRecordFirstChild, firstChild);
  storeLittleEndian32(at + kRecordAttributeCount, attributeCount);
}

void storePair(char* at, std::uint32_t key, std::uint32_t value) {
  storeLittleEndian32(at + kPairKey, key);
  storeLittleEndian32(at + kPairValue, value);
}

// Each record's file position; one more entry for the end of the area.
FlatArray<std::uint32_t> recordPositions(const TextTree& tree) {
  const std::size_t count = tree.groups.size();
  FlatArray<std::uint32_t> position;
  position.resizeZeroed(count + 1);
  std::uint64_t at = kHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    // The cast holds because layOutPool has already refused a record area that does not fit behind
    // the header.
    position[i] = std::uint32_t(at);
    at += recordSize(tree.groups[i]);
  }
  position[count] = std::uint32_t(at);
  return position;
}

class RecordWriter {
 public:
  RecordWriter(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out)
      : tree_(tree),
        pool_(pool),
        out_(out),
        poolStart_(std::uint32_t(kHeaderSize + pool.recordAreaSize)) {}

  void write(const TextGroup& group, std::uint32_t nextSibling, std::uint32_t firstChild) {
    const TextAttribute* attribute = tree_.attributes.data() + group.firstAttribute;
    const std::uint32_t name = fileOffset(group.name);
    // The whole record is filled in place when the buffer has room; the fallback below produces
    // the same bytes in the same order.
    if (char* p = out_.room(std::size_t(recordSize(group)))) {
      storeRecordHead(p, name, nextSibling, firstChild, group.attributeCount);
      p += kRecordFixedSize;
      for (std::uint32_t a = 0; a < group.attributeCount; ++a, ++attribute, p += kPairSize) {
        storePair(p, fileOffset(attribute->key), fileOffset(attribute->value));
      }
      out_.advance(p);
      return;
    }
    // A record larger than the whole buffer: piece by piece.
    char head[kRecordFixedSize];
    storeRecordHead(head, name, nextSibling, firstChild, group.attributeCount);
    out_.write(std::string_view(head, sizeof head));
    for (std::uint32_t a = 0; a < group.attributeCount; ++a, ++attribute) {
      char pair[kPairSize];
      storePair(pair, fileOffset(attribute->key), fileOffset(attribute->value));
      out_.write(std::string_view(pair, sizeof pair));
    }
  }

 private:
  std::uint32_t fileOffset(std::uint32_t id) const {
    // With "a", "bc", "d" in number order, string 2 starts at 3 in the store and has two zero
    // bytes before it, so its pool offset is 5.
    return poolStart_ + (pool_.inNumberOrder ? tree_.strings.startOf(id) + id : pool_.offsets[id]);
  }

  const TextTree& tree_;
  const PoolLayout& pool_;
  OutputBuffer& out_;
  std::uint32_t poolStart_;
};

void writeRecords(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out) {
  const FlatArray<std::uint32_t> position = recordPositions(tree);
  const auto count = std::uint32_t(tree.groups.size());
  RecordWriter records(tree, pool, out);
  // A group is its parent's last child when its subtree ends with the parent's.
  const auto endOf = [&tree](std::uint32_t id) { return tree.groups[id].end; };
  forEachInGroupOrder(count, endOf, [&](std::uint32_t i, std::uint32_t parent, std::uint32_t) {
    // This only skips the group; the walk itself still runs to its end.
    if (out.failed()) return;
    const TextGroup& group = tree.groups[i];
    const std::uint32_t parentEnd = parent == kNoParent ? count : endOf(parent);
    // `end` is one past the last group of the subtree, so a group without children has `end` equal
    // to i + 1.
    const bool hasChildren = group.end > i + 1;
    // Take groups 0 to 3 with ends 4, 3, 3, 4. Group 1 ends at 3, before its parent's 4, so it
    // links to sibling 3 and first child 2. Group 2 ends with its parent, so it has no sibling
    // link.
    records.write(group, group.end == parentEnd ? kNoLink : position[group.end],
                  hasChildren ? position[i + 1] : kNoLink);
  });
}

// The strings in pool order: walking the groups as layOutPool did, a string
// is met for the first time exactly when its offset is where the pool has
// got to.
class PoolWriter {
 public:
  PoolWriter(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out)
      : tree_(tree), pool_(pool), out_(out) {}

  void write() {
    if (pool_.inNumberOrder) {
      const auto count = std::uint32_t(tree_.strings.size());
      for (std::uint32_t id = 0; id < count; ++id) {
        emit(tree_.strings.at(id));
        // Failure is looked at once in 65536 strings, to keep the check out of the common path.
        if ((id & 0xFFFF) == 0 && out_.failed()) return;
      }
      return;
    }
    for (const TextGroup& group : tree_.groups) {
      put(group.name);
      const TextAttribute* attribute = tree_.attributes.data() + group.firstAttribute;
      for (std::uint32_t i = 0; i < group.attributeCount; ++i, ++attribute) {
        put(attribute->key);
        put(attribute->value);
      }
      if (out_.failed()) return;
    }
  }

 private:
  void put(std::uint32_t id) {
    // Each string takes at least its zero byte, so no two share an offset. In "a", "bc", "a", the
    // last "a" has offset 0 while 5 bytes are written, so it is skipped.
    if (pool_.offsets[id] != written_) return;
    const std::string_view text = tree_.strings.at(id);
    written_ += std::uint32_t(text.size() + 1);
    emit(text);
  }

  void emit(std::string_view text) {
    if (char* p = out_.room(text.size() + 1)) {
      // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
      if (!text.empty()) std::memcpy(p, text.data(), text.size());
      p[text.size()] = '\0';
      out_.advance(p + text.size() + 1);
    } else {
      out_.write(text);
      // The length is given because a view made from the bare literal would stop at the zero byte
      // and be empty.
      out_.write(std::string_view("\0", 1));
    }
  }

  const TextTree& tree_;
  const PoolLayout& pool_;
  OutputBuffer& out_;
  std::uint32_t written_ = 0;  // the pool's bytes so far
};

}  // namespace

// Needs the layout that layOutPool filled for this tree without a fault. A failed write is left
// recorded in `out`, and finishing the buffer is up to the caller.
void writeBinaryFile(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out) {
  char header[kHeaderSize];
  storeHeader(header);
  out.write(std::string_view(header, sizeof header));
  writeRecords(tree, pool, out);
  if (!out.failed()) PoolWriter(tree, pool, out).write();
}

}  // namespace vell::detail
