#pragma once
// One node of the tree that both directions pass through.
//
// Strings are views: on the compile side into the text source's buffer, on the
// decompile side into the binary file's buffer. The buffer must outlive the
// tree. Copying is deep; copying and destroying never recurse, so a tree of
// any depth can be copied and freed.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vell {

struct Group {
  std::vector<Group> children;
  std::vector<std::string_view> keys;
  std::vector<std::string_view> values;  // values[i] belongs to keys[i]
  std::string_view name;
  std::int32_t depth = 0;
  std::vector<std::uint32_t> keyOffsets;
  std::vector<std::uint32_t> valueOffsets;
  std::uint32_t nameOffset = 0;

  Group() = default;
  Group(const Group& other);
  Group(Group&& other) noexcept = default;
  Group& operator=(const Group& other);
  Group& operator=(Group&& other) noexcept;
  ~Group();

  void addAttribute(std::string_view key, std::string_view value) {
    keys.push_back(key);
    values.push_back(value);
  }
  Group& addChild() { return children.emplace_back(); }

 private:
  void copyOwnMembers(const Group& other);
  void releaseChildren() noexcept;
};

}  // namespace vell
