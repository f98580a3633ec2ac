#include "vell/document.hpp"

#include <new>
#include <utility>

#include "binary_index.hpp"

namespace vell {

namespace {

const detail::IndexedGroup& indexed(const detail::BinaryIndex* index, std::uint32_t id) {
  return index->groups[id];
}

// The first pair at or after the record at `record`: records read with a
// count of 0 or with the top bit set hold none.
std::uint64_t firstPairFrom(const detail::BinaryIndex& index, std::uint64_t record,
                            std::uint64_t& inRecord) {
  for (;;) {
    const auto count = std::int32_t(
        detail::loadLittleEndian32(index.file.data() + record + detail::kRecordAttributeCount));
    if (count > 0) {
      inRecord = std::uint64_t(count);
      return record + detail::kRecordFixedSize;
    }
    record += detail::kRecordFixedSize;
  }
}

}  // namespace

Attribute AttributeRange::iterator::operator*() const {
  const char* pair = index_->file.data() + pair_;
  return Attribute{index_->stringAt(detail::loadLittleEndian32(pair + detail::kPairKey)),
                   index_->stringAt(detail::loadLittleEndian32(pair + detail::kPairValue))};
}

AttributeRange::iterator& AttributeRange::iterator::operator++() {
  --left_;
  --inRecord_;
  pair_ += detail::kPairSize;
  // The group's next pairs lie in a later record of the same group: the
  // pairs left are known to be there, so the search ends inside the group.
  if (left_ != 0 && inRecord_ == 0) pair_ = firstPairFrom(*index_, pair_, inRecord_);
  return *this;
}

AttributeRange::iterator AttributeRange::begin() const {
  iterator it;
  if (count_ == 0) return it;
  it.index_ = index_;
  it.left_ = count_;
  it.pair_ = firstPairFrom(*index_, indexed(index_, group_).firstRecord, it.inRecord_);
  return it;
}

Group ChildRange::iterator::operator*() const { return Group(index_, group_); }

ChildRange::iterator& ChildRange::iterator::operator++() {
  const detail::IndexedGroup& group = indexed(index_, group_);
  if (group.hasNextSibling) {
    group_ = group.end;
  } else {
    group_ = kNone;
    index_ = nullptr;
  }
  return *this;
}

ChildRange::iterator ChildRange::begin() const {
  iterator it;
  // In document order a group's first child comes right after it.
  if (indexed(index_, group_).end > group_ + 1) {
    it.index_ = index_;
    it.group_ = group_ + 1;
  }
  return it;
}

std::string_view Group::name() const { return index_->stringAt(indexed(index_, id_).nameOffset); }

AttributeRange Group::attributes() const {
  AttributeRange range;
  range.index_ = index_;
  range.group_ = id_;
  range.count_ = indexed(index_, id_).attributeCount;
  return range;
}

ChildRange Group::children() const {
  ChildRange range;
  range.index_ = index_;
  range.group_ = id_;
  return range;
}

std::optional<std::string_view> Group::attribute(std::string_view key) const {
  for (const Attribute attribute : attributes()) {
    if (attribute.key == key) return attribute.value;
  }
  return std::nullopt;
}

std::optional<Group> Group::child(std::string_view name) const {
  for (const Group group : children()) {
    if (group.name() == name) return group;
  }
  return std::nullopt;
}

Result<Document> Document::open(std::string_view bytes) {
  try {
    auto index = std::make_unique<detail::BinaryIndex>();
    if (std::optional<Fault> fault = detail::indexBinaryFile(bytes, *index)) return *fault;
    // The list was sized for one group per record; where records merge into
    // one group, an open document keeps only what it uses.
    index->groups.shrink_to_fit();
    return Document(std::move(index));
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Document::Document(std::unique_ptr<detail::BinaryIndex> index) : index_(std::move(index)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Group Document::root() const { return Group(index_.get(), 0); }

std::size_t Document::groupCount() const { return index_->groups.size(); }

}  // namespace vell
