#include "binary_writer.hpp"

#include <vector>

#include "shared/console.hpp"
#include "shared/messages.hpp"

namespace vell {

namespace {

std::uint64_t ownRecordBytes(const Group& group) { return 16 + 8 * std::uint64_t(group.keys.size()); }

// A place in an explicit depth-first walk: the group and the next child to visit.
template <typename G>
struct Frame {
  G* group;
  std::size_t nextChild;
  std::size_t preorderIndex;
};

// Subtree record sizes, indexed by pre-order position. 32 bits each: the
// caller has made sure that the whole file fits 32-bit offsets. Four bytes a
// group against the tree's hundred and more, so the list simply grows: a
// walk to count the groups first would cost more than the growth.
std::vector<std::uint32_t> subtreeRecordBytes(const Group& root) {
  std::vector<std::uint32_t> sizes;
  std::vector<Frame<const Group>> stack{{&root, 0, 0}};
  sizes.push_back(std::uint32_t(ownRecordBytes(root)));
  while (!stack.empty()) {
    Frame<const Group>& top = stack.back();
    if (top.nextChild < top.group->children.size()) {
      const Group& child = top.group->children[top.nextChild++];
      stack.push_back({&child, 0, sizes.size()});
      sizes.push_back(std::uint32_t(ownRecordBytes(child)));
      continue;
    }
    std::size_t finished = top.preorderIndex;
    stack.pop_back();
    if (!stack.empty()) sizes[stack.back().preorderIndex] += sizes[finished];
  }
  return sizes;
}

// Gathers little-endian words and hands them to the output buffer a few
// hundred bytes at a time rather than one call per word.
class WordBatch {
 public:
  explicit WordBatch(OutputBuffer& out) : out_(out) {}
  void add(std::uint32_t word) {
    if (used_ == sizeof bytes_) flush();
    bytes_[used_] = char(word & 0xFF);
    bytes_[used_ + 1] = char((word >> 8) & 0xFF);
    bytes_[used_ + 2] = char((word >> 16) & 0xFF);
    bytes_[used_ + 3] = char((word >> 24) & 0xFF);
    used_ += 4;
  }
  void flush() {
    out_.write(std::string_view(bytes_, used_));
    used_ = 0;
  }

 private:
  OutputBuffer& out_;
  char bytes_[512];
  std::size_t used_ = 0;
};

}  // namespace

void writeHeader(OutputBuffer& out) {
  out.writeWord(0x000011B1u);
  out.writeWord(0x00000001u);
}

void countRecordBytes(const Group& group, std::uint64_t& total) {
  std::vector<const Group*> pending{&group};
  while (!pending.empty()) {
    const Group* next = pending.back();
    pending.pop_back();
    total += ownRecordBytes(*next);
    for (const Group& child : next->children) pending.push_back(&child);
  }
}

std::uint64_t binaryFileSize(std::uint64_t recordAreaSize, std::uint64_t poolSize) {
  return kHeaderSize + recordAreaSize + poolSize;
}

void writeGroupRecord(OutputBuffer& out, Group& root, std::uint32_t recordAreaSize,
                      std::uint32_t& position) {
  const std::vector<std::uint32_t> subtreeSizes = subtreeRecordBytes(root);
  const std::uint32_t base = recordAreaSize + std::uint32_t(kHeaderSize);
  std::size_t preorderIndex = 0;
  WordBatch words(out);

  auto writeRecord = [&](Group& group, bool isLast) {
    const std::uint32_t start = position;
    const std::uint32_t ownSize = std::uint32_t(ownRecordBytes(group));
    group.nameOffset += base;
    words.add(group.nameOffset);
    // A next sibling starts right after this group's whole subtree; a first
    // child right after this group's own record.
    words.add(isLast ? kNoLink : start + subtreeSizes[preorderIndex]);
    words.add(group.children.empty() ? kNoLink : start + ownSize);
    words.add(std::uint32_t(group.keys.size()));
    for (std::size_t i = 0; i < group.keys.size(); ++i) {
      group.keyOffsets[i] += base;
      words.add(group.keyOffsets[i]);
      group.valueOffsets[i] += base;
      words.add(group.valueOffsets[i]);
    }
    position += ownSize;
    ++preorderIndex;
  };

  writeRecord(root, true);
  std::vector<Frame<Group>> stack{{&root, 0, 0}};
  while (!stack.empty()) {
    Frame<Group>& top = stack.back();
    std::vector<Group>& children = top.group->children;
    if (top.nextChild == children.size()) {
      stack.pop_back();
      continue;
    }
    Group& child = children[top.nextChild++];
    writeRecord(child, top.nextChild == children.size());
    if (!child.children.empty()) stack.push_back({&child, 0, 0});
  }
  words.flush();
}

void writeStringPool(OutputBuffer& out, const StringPool& pool) {
  for (std::string_view text : pool.strings) {
    out.write(text);
    out.writeByte('\0');
  }
}

std::uint32_t recordAreaSizeOrStop(const Group& root, const StringPool& pool) {
  std::uint64_t recordAreaSize = 0;
  countRecordBytes(root, recordAreaSize);
  if (binaryFileSize(recordAreaSize, pool.nextOffset) > kMaxBinaryFileSize) {
    fatalStop(msg::kTooLarge, Layout::spaced);
  }
  return std::uint32_t(recordAreaSize);
}

void writeBinaryFile(OutputBuffer& out, Group& root, const StringPool& pool,
                     std::uint32_t recordAreaSize) {
  writeHeader(out);
  std::uint32_t position = std::uint32_t(kHeaderSize);
  writeGroupRecord(out, root, recordAreaSize, position);
  writeStringPool(out, pool);
}

}  // namespace vell
