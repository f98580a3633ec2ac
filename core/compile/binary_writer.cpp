#include "binary_writer.hpp"

#include <cstring>

#include "format/layout.hpp"

namespace vell::detail {

namespace {

constexpr std::uint32_t kUnplaced = 0xFFFFFFFFu;

std::uint64_t recordSize(const TextGroup& group) {
  return kRecordFixedSize + kPairSize * std::uint64_t(group.attributeCount);
}

}  // namespace

std::optional<Fault> layOutPool(const TextTree& tree, PoolLayout& pool) {
  std::uint64_t records = 0;
  for (const TextGroup& group : tree.groups) records += recordSize(group);
  pool.recordAreaSize = records;
  if (!fitsInFile(records, 0)) return Fault(FaultKind::tooLarge);

  pool.offsets.assign(tree.strings.size(), kUnplaced);
  pool.order.clear();
  pool.order.reserve(tree.strings.size());
  std::uint64_t size = 0;
  auto place = [&](std::uint32_t id) {
    if (pool.offsets[id] != kUnplaced) return true;
    const std::uint64_t length = tree.strings.at(id).size();
    if (!fitsInFile(records, size + length + 1)) return false;
    pool.offsets[id] = std::uint32_t(size);
    pool.order.push_back(id);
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

void writeBinaryFile(const TextTree& tree, const PoolLayout& pool, OutputBuffer& out) {
  out.writeWord(kHeaderWord0);
  out.writeWord(kHeaderWord1);

  // Each record's file position; one more entry for the end of the area.
  const std::size_t count = tree.groups.size();
  std::vector<std::uint32_t> position(count + 1);
  std::uint64_t at = kHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    position[i] = std::uint32_t(at);
    at += recordSize(tree.groups[i]);
  }
  position[count] = std::uint32_t(at);

  const auto poolStart = std::uint32_t(kHeaderSize + pool.recordAreaSize);
  auto fileOffset = [&](std::uint32_t id) { return poolStart + pool.offsets[id]; };

  // The subtree ends of the groups open around the one being written: a
  // group is its parent's last child when its subtree ends with the parent's.
  std::vector<std::uint32_t> openEnds;
  for (std::size_t i = 0; i < count; ++i) {
    const TextGroup& group = tree.groups[i];
    while (!openEnds.empty() && openEnds.back() <= i) openEnds.pop_back();
    const std::uint32_t parentEnd = openEnds.empty() ? std::uint32_t(count) : openEnds.back();
    const bool hasChildren = group.end > i + 1;
    const std::uint32_t nextSibling = group.end == parentEnd ? kNoLink : position[group.end];
    const std::uint32_t firstChild = hasChildren ? position[i + 1] : kNoLink;
    const TextAttribute* attribute = tree.attributes.data() + group.firstAttribute;
    const std::size_t bytes = std::size_t(recordSize(group));
    if (char* p = out.room(bytes)) {
      storeWord(p, fileOffset(group.name));
      storeWord(p + 4, nextSibling);
      storeWord(p + 8, firstChild);
      storeWord(p + 12, group.attributeCount);
      p += kRecordFixedSize;
      for (std::uint32_t a = 0; a < group.attributeCount; ++a, ++attribute, p += kPairSize) {
        storeWord(p, fileOffset(attribute->key));
        storeWord(p + 4, fileOffset(attribute->value));
      }
      out.advance(p);
    } else {
      // A record larger than the whole buffer: word by word.
      out.writeWord(fileOffset(group.name));
      out.writeWord(nextSibling);
      out.writeWord(firstChild);
      out.writeWord(group.attributeCount);
      for (std::uint32_t a = 0; a < group.attributeCount; ++a, ++attribute) {
        out.writeWord(fileOffset(attribute->key));
        out.writeWord(fileOffset(attribute->value));
      }
    }
    if (hasChildren) openEnds.push_back(group.end);
    if (out.failed()) return;
  }

  for (std::uint32_t id : pool.order) {
    const std::string_view text = tree.strings.at(id);
    if (char* p = out.room(text.size() + 1)) {
      if (!text.empty()) std::memcpy(p, text.data(), text.size());
      p[text.size()] = '\0';
      out.advance(p + text.size() + 1);
    } else {
      out.write(text);
      out.write(std::string_view("\0", 1));
    }
  }
}

}  // namespace vell::detail
