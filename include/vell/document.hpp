#pragma once
// Reading a binary file in place. `Document::load` opens a file by its path
// (mapped read-only where the system allows, read otherwise) and keeps it;
// `Document::open` reads bytes the caller keeps. Either checks the whole file
// once, with the same checks and the same placement of records as
// decompiling, and then answers without copying: every string is a view into
// the file's bytes, valid as long as the document (and, for `open`, the
// caller's bytes).
//
//   vell::Result<vell::Document> doc = vell::Document::load("game.txtb");
//   if (!doc) return fail(doc.fault().message());
//   for (vell::Group group : doc->groups()) ...        // every group, in order
//   std::optional<vell::Group> sword = doc->root().find("weapons/sword");
//
// Nothing here throws on a document's content, and nothing allocates after
// opening. Compiles as C++17.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export.h"
#include "fault.hpp"
#include "reading.hpp"

#if __cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
#include <ranges>
#endif

// A deleted overload says why where the compiler can print it (C++26).
#if defined(__cpp_deleted_function) && __cpp_deleted_function >= 202403L
#define VELL_DELETED_BECAUSE(why) delete (why)
#else
#define VELL_DELETED_BECAUSE(why) delete
#endif

namespace vell {

namespace detail {
struct DocumentData;
struct OwnedBytes;
}  // namespace detail

struct Attribute {
  std::string_view key;
  std::string_view value;
};

class Group;

namespace detail {
// What the ranges' forward iterators share: their traits, and the
// post-increment and inequality made from the iterator's own ++ and ==.
template <typename Iterator, typename Value>
class ForwardIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Value;

  Iterator operator++(int) noexcept {
    Iterator before = self();
    ++self();
    return before;
  }
  friend bool operator!=(const Iterator& a, const Iterator& b) noexcept { return !(a == b); }

 private:
  Iterator& self() noexcept { return static_cast<Iterator&>(*this); }
};
}  // namespace detail

// The attributes of one group, in order. A forward range; its size is known
// without walking it.
class VELL_API AttributeRange {
 public:
  class iterator : public detail::ForwardIterator<iterator, Attribute> {
   public:
    using detail::ForwardIterator<iterator, Attribute>::operator++;
    iterator() = default;
    [[nodiscard]] Attribute operator*() const noexcept;
    iterator& operator++() noexcept;
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.left_ == b.left_;
    }

   private:
    friend class AttributeRange;
    const detail::DocumentData* index_ = nullptr;
    std::uint64_t pair_ = 0;      // file position of the current pair
    std::uint64_t left_ = 0;      // pairs left in the group, this one included
    std::uint32_t inRecord_ = 0;  // pairs left in the current record, this one included
    std::uint32_t end_ = 0;       // end of the group's records: no pair is read past it
  };

  [[nodiscard]] iterator begin() const noexcept;
  [[nodiscard]] iterator end() const noexcept { return iterator(); }
  [[nodiscard]] std::size_t size() const noexcept { return std::size_t(count_); }
  [[nodiscard]] bool empty() const noexcept { return count_ == 0; }

 private:
  friend class Group;
  const detail::DocumentData* index_ = nullptr;
  std::uint32_t group_ = 0;
  std::uint64_t count_ = 0;
};

// The children of one group in order, or only those of one name. A forward
// range; size() counts them by walking the sibling chain.
class VELL_API ChildRange {
 public:
  class iterator : public detail::ForwardIterator<iterator, Group> {
   public:
    using detail::ForwardIterator<iterator, Group>::operator++;
    iterator() = default;
    [[nodiscard]] Group operator*() const noexcept;
    iterator& operator++() noexcept;
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.group_ == b.group_;
    }

   private:
    friend class ChildRange;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Moves on to the first child from `group_` on that passes the filter.
    void skipToMatch() noexcept;
    const detail::DocumentData* index_ = nullptr;
    std::uint32_t group_ = kNone;  // kNone past the last child
    bool filtered_ = false;
    std::string_view name_;  // the only name taken, when filtered_
  };

  [[nodiscard]] iterator begin() const noexcept;
  [[nodiscard]] iterator end() const noexcept { return iterator(); }
  [[nodiscard]] std::size_t size() const noexcept;
  [[nodiscard]] bool empty() const noexcept { return begin() == end(); }

 private:
  friend class Group;
  const detail::DocumentData* index_ = nullptr;
  std::uint32_t group_ = 0;
  bool filtered_ = false;
  std::string_view name_;
};

// Groups in document order: a group, then the groups below it, then its next
// sibling (pre-order), each with its depth(). A forward range of known size
// that allocates nothing.
class VELL_API GroupRange {
 public:
  class iterator : public detail::ForwardIterator<iterator, Group> {
   public:
    using detail::ForwardIterator<iterator, Group>::operator++;
    iterator() = default;
    [[nodiscard]] Group operator*() const noexcept;
    iterator& operator++() noexcept {
      ++group_;
      return *this;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.group_ == b.group_;
    }

   private:
    friend class GroupRange;
    const detail::DocumentData* index_ = nullptr;
    std::uint32_t group_ = 0;
  };

  [[nodiscard]] iterator begin() const noexcept { return at(first_); }
  [[nodiscard]] iterator end() const noexcept { return at(end_); }
  [[nodiscard]] std::size_t size() const noexcept { return std::size_t(end_ - first_); }
  [[nodiscard]] bool empty() const noexcept { return end_ == first_; }

 private:
  friend class Document;
  friend class Group;
  iterator at(std::uint32_t group) const noexcept {
    iterator it;
    it.index_ = index_;
    it.group_ = group;
    return it;
  }
  const detail::DocumentData* index_ = nullptr;
  std::uint32_t first_ = 0;
  std::uint32_t end_ = 0;
};

// One group of an open document. A small handle: copy it freely; it stays
// valid as long as its document.
class VELL_API Group {
 public:
  [[nodiscard]] std::string_view name() const noexcept;
  // 0 for the root, 1 for its children, and so on.
  [[nodiscard]] std::size_t depth() const noexcept;

  [[nodiscard]] AttributeRange attributes() const noexcept;
  [[nodiscard]] std::size_t attributeCount() const noexcept { return attributes().size(); }
  // The value of the first attribute with this key, if any.
  [[nodiscard]] std::optional<std::string_view> attribute(std::string_view key) const noexcept;

  [[nodiscard]] ChildRange children() const noexcept;
  // Only the children named `name`, in order.
  [[nodiscard]] ChildRange children(std::string_view name) const noexcept;
  // The first child with this name, if any.
  [[nodiscard]] std::optional<Group> child(std::string_view name) const noexcept;
  // Down a path of names joined by '/' ("weapons/sword/enchant"), each step
  // the first child of that name, or with "[n]" after the name the n-th
  // child of that name, counted from 0 ("level/enemy[1]" is the second
  // enemy). A backslash takes the next character as part of the name, so
  // "x\/y" is the one name "x/y" and "a\[0]" the name "a[0]"; a "[" that
  // does not open a final "[n]" is part of the name. The empty path names
  // this group itself. A step's name may be empty, as group names may:
  // "[0]" is the first child with an empty name ("a//b" also steps through
  // one). None when a step names nothing, or the path ends in a lone
  // backslash.
  [[nodiscard]] std::optional<Group> find(std::string_view path) const noexcept;

  // The path that root().find() resolves to this group: each name with its
  // '\', '/' and '[' escaped, and "[n]" where siblings share the name
  // ("level/enemy[1]", "level/enemy[0]" for the first of them), and also
  // after an empty name ("[0]"). The root gives "", which find() takes back
  // to the group it starts from. Allocates the string.
  [[nodiscard]] std::string path() const;

  // This group and every group below it, in document order.
  [[nodiscard]] GroupRange subtree() const noexcept;

  // Its place in document order: 0 for the root; Document::group(index())
  // gives it back.
  [[nodiscard]] std::size_t index() const noexcept { return id_; }
  // The group it is a child of; none for the root.
  [[nodiscard]] std::optional<Group> parent() const noexcept;
  // The next child of the same parent; none for the last.
  [[nodiscard]] std::optional<Group> nextSibling() const noexcept;

  friend bool operator==(const Group& a, const Group& b) noexcept {
    return a.index_ == b.index_ && a.id_ == b.id_;
  }
  friend bool operator!=(const Group& a, const Group& b) noexcept { return !(a == b); }

 private:
  friend class Document;
  friend class ChildRange;
  friend class GroupRange;
  Group(const detail::DocumentData* index, std::uint32_t id) noexcept : index_(index), id_(id) {}
  const detail::DocumentData* index_;
  std::uint32_t id_;  // position in document order
};

class VELL_API Document {
 public:
  // Opens the file at `path` (a UTF-8 name on Windows): maps it read-only
  // where the system allows and reads it otherwise, then checks it as
  // open() does. The document owns what it mapped or read. A file that
  // cannot be opened or read (missing, a folder, no permission) gives
  // FaultKind::inputNotOpened with the system's reason(). On POSIX the file
  // must not be cut shorter while the document maps it.
  [[nodiscard]] static Result<Document> load(std::string_view path,
                                             Reading reading = Reading::strict);

  // Checks `bytes` as a binary file; gives the fault that decompiling the
  // same bytes with the same reading reports when they are not one (strict
  // reading: a damaged file is a fault; lenient: what names no string reads
  // as empty, as the programs read). Allocates in proportion to the number
  // of groups, never per attribute or per string. The bytes are not copied
  // and must outlive the document. They are read whenever asked: where they
  // change after the check, names and values read as what they hold then,
  // and never past their end.
  [[nodiscard]] static Result<Document> open(std::string_view bytes,
                                             Reading reading = Reading::strict);

  // A temporary string would die at the end of the statement while the
  // document still reads it: keep the bytes in a variable that outlives the
  // document, or let Document::load(path) keep the file.
  template <typename Traits, typename Allocator>
  static Result<Document> open(std::basic_string<char, Traits, Allocator>&& bytes,
                               Reading = Reading::strict) =
      VELL_DELETED_BECAUSE(
          "the document keeps views into the bytes: a temporary string dies "
          "at the end of the statement; keep it in a variable or use load()");
  template <typename Traits, typename Allocator>
  static Result<Document> open(const std::basic_string<char, Traits, Allocator>&& bytes,
                               Reading = Reading::strict) =
      VELL_DELETED_BECAUSE(
          "the document keeps views into the bytes: a temporary string dies "
          "at the end of the statement; keep it in a variable or use load()");

  // After a move the document left behind holds nothing: it may be
  // destroyed or assigned to, and nothing else (checked by an assertion in
  // debug builds).
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  [[nodiscard]] Group root() const& noexcept { return Group(index(), 0); }
  // Every group, the root first, in document order, each with its depth().
  [[nodiscard]] GroupRange groups() const& noexcept {
    GroupRange range;
    range.index_ = index();
    range.end_ = std::uint32_t(groupCount());
    return range;
  }
  // The number of groups, the root included.
  [[nodiscard]] std::size_t groupCount() const noexcept { return groupsIn(index()); }
  // The group at `position` in document order (Group::index()); none past
  // the last.
  [[nodiscard]] std::optional<Group> group(std::size_t position) const& noexcept {
    if (position >= groupCount()) return std::nullopt;
    return Group(index(), std::uint32_t(position));
  }
  std::optional<Group> group(std::size_t) const&& =
      VELL_DELETED_BECAUSE("a group of a temporary document dangles");

  // A group or range of a document about to be destroyed would dangle: keep
  // the document in a variable.
  Group root() const&& = VELL_DELETED_BECAUSE("a group of a temporary document dangles");
  GroupRange groups() const&& = VELL_DELETED_BECAUSE("groups of a temporary document dangle");

 private:
  explicit Document(std::unique_ptr<detail::DocumentData> data) noexcept;
  // Checked here, in the caller's build, so that its debug build asserts.
  [[nodiscard]] const detail::DocumentData* index() const noexcept {
    assert(data_ != nullptr && "a moved-from Document may only be destroyed or assigned to");
    return data_.get();
  }
  [[nodiscard]] static std::size_t groupsIn(const detail::DocumentData* index) noexcept;
  // Opens bytes the document then owns (a mapped or read file).
  static Result<Document> adopt(std::unique_ptr<detail::OwnedBytes> bytes, Reading reading);
  std::unique_ptr<detail::DocumentData> data_;
};

}  // namespace vell

#undef VELL_DELETED_BECAUSE

#if defined(__cpp_lib_ranges)
// Every range hands out handles into the document, not into itself: an
// iterator taken from a temporary range stays valid.
namespace std::ranges {
template <>
inline constexpr bool enable_borrowed_range<vell::AttributeRange> = true;
template <>
inline constexpr bool enable_borrowed_range<vell::ChildRange> = true;
template <>
inline constexpr bool enable_borrowed_range<vell::GroupRange> = true;
// ChildRange::size() walks the children: not the constant-time size a sized
// range promises.
template <>
inline constexpr bool disable_sized_range<vell::ChildRange> = true;
}  // namespace std::ranges
#endif
