#include "binary_index.hpp"

namespace vell::detail {

namespace {

class IndexBuilder final : public GroupVisitor {
 public:
  explicit IndexBuilder(std::vector<IndexedGroup>& groups) : groups_(groups) {}

  void group(const WalkedGroup& group, std::size_t) override {
    // Below 2^29 in any file: the mask only tells the compiler so.
    groups_.push_back(
        IndexedGroup{group.nameOffset, group.firstRecord, group.attributeCount & 0x7FFFFFFFu, 0, 0});
  }
  void closed(std::uint32_t id, std::size_t, std::uint32_t end, bool bySibling) override {
    groups_[id].end = end;
    groups_[id].hasNextSibling = bySibling ? 1 : 0;
  }

 private:
  std::vector<IndexedGroup>& groups_;
};

}  // namespace

std::optional<Fault> indexBinaryFile(std::string_view file, BinaryIndex& index,
                                     Strictness strictness) {
  index.groups.clear();
  BinaryFile& checked = index;
  if (std::optional<Fault> fault = checkBinaryFile(file, checked, strictness)) return fault;
  // Sized once from the records the file holds, never from more than its
  // bytes can hold.
  index.groups.reserve(countRecords(index));
  IndexBuilder builder(index.groups);
  if (std::optional<Fault> fault = walkBinaryFile(index, builder)) {
    index.file = {};
    index.groups.clear();
    return fault;
  }
  return std::nullopt;
}

}  // namespace vell::detail
