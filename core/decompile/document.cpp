#include "vell/document.hpp"

#include <new>
#include <utility>
#include <vector>

#include "document_data.hpp"
#include "format/group_order.hpp"

namespace vell {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

const detail::IndexedGroup& indexed(const detail::DocumentData* index, std::uint32_t id) {
  return index->groups[id];
}

// The next child of the same parent, whose subtree follows this one's.
std::uint32_t nextSiblingOf(const detail::BinaryIndex& index, std::uint32_t id) {
  const detail::IndexedGroup& group = index.groups[id];
  return group.hasNextSibling ? group.end : kNone;
}

// Where the records of group `id` end: its records lie back to back, and
// the next group's first record follows them (the pool, after the last).
std::uint32_t recordsEndOf(const detail::BinaryIndex& index, std::uint32_t id) {
  return id + 1 < index.groups.size() ? index.groups[id + 1].firstRecord : index.poolStart;
}

// The first pair at or after the record at `record`: records read with a
// count of 0 or with the top bit set hold none. The counts are read as the
// bytes hold them now, and where they changed since the document opened,
// the search stops at `end`, the end of the group's records, and gives a
// position from which no pair is read.
std::uint64_t firstPairFrom(const detail::BinaryIndex& index, std::uint64_t record,
                            std::uint32_t end, std::uint32_t& inRecord) {
  while (record + detail::kRecordFixedSize <= end) {
    const auto count = std::int32_t(
        detail::loadLittleEndian32(index.file.data() + record + detail::kRecordAttributeCount));
    if (count > 0) {
      inRecord = std::uint32_t(count);
      return record + detail::kRecordFixedSize;
    }
    record += detail::kRecordFixedSize;
  }
  // No count is read again: the pairs left read as empty.
  inRecord = 0xFFFFFFFFu;
  return end;
}

}  // namespace

Attribute AttributeRange::iterator::operator*() const noexcept {
  // Past the group's records only when the bytes changed after opening.
  if (pair_ + detail::kPairSize > end_) return Attribute{};
  const char* pair = index_->file.data() + pair_;
  return Attribute{index_->stringAt(detail::loadLittleEndian32(pair + detail::kPairKey)),
                   index_->stringAt(detail::loadLittleEndian32(pair + detail::kPairValue))};
}

AttributeRange::iterator& AttributeRange::iterator::operator++() noexcept {
  --left_;
  --inRecord_;
  pair_ += detail::kPairSize;
  // The group's next pairs lie in a later record of the same group: the
  // pairs left were there when the document opened, and where the bytes
  // changed since, the search still ends at the group's end.
  if (left_ != 0 && inRecord_ == 0) pair_ = firstPairFrom(*index_, pair_, end_, inRecord_);
  return *this;
}

AttributeRange::iterator AttributeRange::begin() const noexcept {
  iterator it;
  if (count_ == 0) return it;
  it.index_ = index_;
  it.left_ = count_;
  it.end_ = recordsEndOf(*index_, group_);
  it.pair_ = firstPairFrom(*index_, indexed(index_, group_).firstRecord, it.end_, it.inRecord_);
  return it;
}

Group ChildRange::iterator::operator*() const noexcept { return Group(index_, group_); }

void ChildRange::iterator::skipToMatch() noexcept {
  if (!filtered_) return;
  while (group_ != kNone && index_->stringAt(indexed(index_, group_).nameOffset) != name_) {
    group_ = nextSiblingOf(*index_, group_);
  }
}

ChildRange::iterator& ChildRange::iterator::operator++() noexcept {
  group_ = nextSiblingOf(*index_, group_);
  skipToMatch();
  return *this;
}

ChildRange::iterator ChildRange::begin() const noexcept {
  iterator it;
  // A range made by default belongs to no document: it is empty.
  if (index_ == nullptr) return it;
  // In document order a group's first child comes right after it.
  if (indexed(index_, group_).end > group_ + 1) {
    it.index_ = index_;
    it.group_ = group_ + 1;
    it.filtered_ = filtered_;
    it.name_ = name_;
    it.skipToMatch();
  }
  return it;
}

std::size_t ChildRange::size() const noexcept {
  std::size_t count = 0;
  for (iterator it = begin(); it != end(); ++it) ++count;
  return count;
}

Group GroupRange::iterator::operator*() const noexcept { return Group(index_, group_); }

std::string_view Group::name() const noexcept {
  return index_->stringAt(indexed(index_, id_).nameOffset);
}

std::size_t Group::depth() const noexcept { return index_->depths[id_]; }

AttributeRange Group::attributes() const noexcept {
  AttributeRange range;
  range.index_ = index_;
  range.group_ = id_;
  range.count_ = indexed(index_, id_).attributeCount;
  return range;
}

ChildRange Group::children() const noexcept {
  ChildRange range;
  range.index_ = index_;
  range.group_ = id_;
  return range;
}

ChildRange Group::children(std::string_view name) const noexcept {
  ChildRange range = children();
  range.filtered_ = true;
  range.name_ = name;
  return range;
}

std::optional<std::string_view> Group::attribute(std::string_view key) const noexcept {
  for (const Attribute attribute : attributes()) {
    if (attribute.key == key) return attribute.value;
  }
  return std::nullopt;
}

std::optional<Group> Group::child(std::string_view name) const noexcept {
  const ChildRange named = children(name);
  const ChildRange::iterator first = named.begin();
  if (first == named.end()) return std::nullopt;
  return *first;
}

GroupRange Group::subtree() const noexcept {
  GroupRange range;
  range.index_ = index_;
  range.first_ = id_;
  range.end_ = indexed(index_, id_).end;
  return range;
}

std::optional<Group> Group::parent() const noexcept {
  const std::uint32_t parent = index_->parents[id_];
  if (parent == kNone) return std::nullopt;
  return Group(index_, parent);
}

std::optional<Group> Group::nextSibling() const noexcept {
  const std::uint32_t next = nextSiblingOf(*index_, id_);
  if (next == kNone) return std::nullopt;
  return Group(index_, next);
}

namespace {

// Each group's depth and parent, from where the subtrees end: the groups
// still open when a group begins are its ancestors, the last its parent.
void placeGroups(detail::DocumentData& data) {
  const std::vector<detail::IndexedGroup>& groups = data.groups;
  data.depths.resize(groups.size());
  data.parents.resize(groups.size());
  detail::forEachInGroupOrder(
      std::uint32_t(groups.size()), [&groups](std::uint32_t id) { return groups[id].end; },
      [&data](std::uint32_t id, std::uint32_t parent, std::uint32_t depth) {
        data.depths[id] = depth;
        data.parents[id] = parent;
      });
}

// Checks and indexes `bytes`; `owned`, when given, holds them.
Result<std::unique_ptr<detail::DocumentData>> openData(std::string_view bytes,
                                                       std::unique_ptr<detail::OwnedBytes> owned,
                                                       Reading reading) {
  try {
    auto data = std::make_unique<detail::DocumentData>();
    if (std::optional<Fault> fault =
            detail::indexBinaryFile(bytes, *data, detail::strictnessOf(reading))) {
      return *fault;
    }
    // The list was sized for one group per record; where records merge into
    // one group, an open document keeps only what it uses.
    data->groups.shrink_to_fit();
    placeGroups(*data);
    data->owned = std::move(owned);
    return data;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace

// Neither calls the accessors of Result<Document> or Document::index(): their
// assertions belong to the caller's build alone.
Result<Document> Document::open(std::string_view bytes, Reading reading) {
  Result<std::unique_ptr<detail::DocumentData>> data = openData(bytes, nullptr, reading);
  if (!data.ok()) return data.fault();
  return Document(*std::move(data));
}

Result<Document> Document::adopt(std::unique_ptr<detail::OwnedBytes> bytes, Reading reading) {
  const std::string_view view = bytes->bytes();
  Result<std::unique_ptr<detail::DocumentData>> data = openData(view, std::move(bytes), reading);
  if (!data.ok()) return data.fault();
  return Document(*std::move(data));
}

Document::Document(std::unique_ptr<detail::DocumentData> data) noexcept : data_(std::move(data)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

std::size_t Document::groupsIn(const detail::DocumentData* index) noexcept {
  return index->groups.size();
}

}  // namespace vell
