#pragma once
// Reading a binary file in place. `Document::open` checks the whole file once,
// with the same checks and the same placement of records as decompiling, and
// then answers without copying: every string is a view into the caller's
// bytes, which must outlive the document and every view taken from it.
//
//   vell::Result<vell::Document> doc = vell::Document::open(bytes);
//   if (!doc) return fail(doc.fault().message());
//   for (vell::Group item : doc->root().children()) ...

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "fault.hpp"

namespace vell {

namespace detail {
class BinaryIndex;
}

struct Attribute {
  std::string_view key;
  std::string_view value;
};

class Group;

// The attributes of one group, in order. A forward range.
class AttributeRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Attribute;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Attribute;

    iterator() = default;
    Attribute operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.left_ == b.left_; }

   private:
    friend class AttributeRange;
    const detail::BinaryIndex* index_ = nullptr;
    std::uint64_t pair_ = 0;      // file position of the current pair
    std::uint64_t inRecord_ = 0;  // pairs left in the current record, this one included
    std::uint64_t left_ = 0;      // pairs left in the group, this one included
  };

  iterator begin() const;
  iterator end() const { return iterator(); }
  std::size_t size() const { return std::size_t(count_); }
  bool empty() const { return count_ == 0; }

 private:
  friend class Group;
  const detail::BinaryIndex* index_ = nullptr;
  std::uint32_t group_ = 0;
  std::uint64_t count_ = 0;
};

// The children of one group, in order. A forward range.
class ChildRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Group;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Group;

    iterator() = default;
    Group operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.group_ == b.group_; }

   private:
    friend class ChildRange;
    const detail::BinaryIndex* index_ = nullptr;
    std::uint32_t group_ = kNone;  // kNone past the last child
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  };

  iterator begin() const;
  iterator end() const { return iterator(); }
  bool empty() const { return begin() == end(); }

 private:
  friend class Group;
  const detail::BinaryIndex* index_ = nullptr;
  std::uint32_t group_ = 0;
};

// One group of an open document. A small handle: copy it freely; it stays
// valid as long as its document.
class Group {
 public:
  std::string_view name() const;
  AttributeRange attributes() const;
  ChildRange children() const;
  // The value of the first attribute with this key, if any.
  std::optional<std::string_view> attribute(std::string_view key) const;
  // The first child with this name, if any.
  std::optional<Group> child(std::string_view name) const;

  friend bool operator==(const Group& a, const Group& b) {
    return a.index_ == b.index_ && a.id_ == b.id_;
  }

 private:
  friend class Document;
  friend class ChildRange;
  Group(const detail::BinaryIndex* index, std::uint32_t id) : index_(index), id_(id) {}
  const detail::BinaryIndex* index_;
  std::uint32_t id_;  // position in document order
};

class Document {
 public:
  // Checks `bytes` as a binary file; gives the fault that decompiling the
  // same bytes reports when they are not one. Allocates in proportion to the
  // number of groups, never per attribute or per string.
  static Result<Document> open(std::string_view bytes);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  Group root() const;
  // The number of groups, the root included.
  std::size_t groupCount() const;

 private:
  explicit Document(std::unique_ptr<detail::BinaryIndex> index);
  std::unique_ptr<detail::BinaryIndex> index_;
};

}  // namespace vell
