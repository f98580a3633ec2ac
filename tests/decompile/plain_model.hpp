/*
 * Turns a compiled file into text or the first fault met. Header checks come first, then the pool
 * is mapped by file offset, then one walk over the records builds the group tree. Groups hold bare
 * offsets until the final writer looks their strings up.
 */
#pragma once
// The binary file read and written the plain way, for comparing with the
// real code: the pool split into strings up front, each record placed by
// scanning every level, the tree held as nested lists and written
// recursively. Slow and only for small, shallow inputs.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document_text.hpp"
#include "vell/document.hpp"
#include "vell/fault.hpp"

namespace vell::testing {

struct PlainGroup {
  std::uint32_t nameOffset = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<PlainGroup> children;
};

// Reads the lowest byte first, so B1 11 00 00 gives 0x11B1. The caller makes sure that at + 3 lies
// inside the file.
inline std::uint32_t plainWord(std::string_view file, std::uint64_t at) {
  std::uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(file[at + i]);
  return word;
}

// The text source for `file`, or the fault that refuses it.
inline std::variant<std::string, FaultKind> plainDecompile(std::string_view file) {
  constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
  const std::uint64_t size = file.size();
  if (size == 0) return FaultKind::binaryBlank;
  if (size < 12) return FaultKind::damagedTooShort;
  const std::uint64_t poolStart = plainWord(file, 8);
  if (poolStart <= 8 || poolStart > size) return FaultKind::damagedPoolStart;
  if (poolStart == size) return FaultKind::noEntries;
  // The pool loop relies on this last zero: without it find could return npos, length + 1 would
  // wrap to 0 and the loop would never advance.
  if (file.back() != '\0') return FaultKind::damagedUnterminated;

  std::map<std::uint64_t, std::string> pool;
  for (std::uint64_t at = poolStart; at < size;) {
    const std::size_t length = file.substr(at).find('\0');
    pool[at] = std::string(file.substr(at, length));
    at += length + 1;
  }
  // An offset that is not the start of a string, such as one into its middle, gives an empty
  // string.
  const auto text = [&](std::uint32_t offset) {
    auto found = pool.find(offset);
    return found == pool.end() ? std::string() : found->second;
  };

  PlainGroup root;
  std::vector<PlainGroup*> path{&root};
  // expected[k] is the offset where level k's next sibling should stand; an entry beyond path is
  // for the current group's first child. The root's 0 never matches, since positions start at 8.
  std::vector<std::uint64_t> expected{0};
  std::uint64_t position = 8;
  while (position < poolStart) {
    if (position + 16 > poolStart) return FaultKind::damagedRecordOverrun;
    const std::size_t level = path.size() - 1;
    bool placed = false;
    for (std::size_t k = 0; k <= level && !placed; ++k) {
      if (expected[k] != position) continue;
      // Deeper levels leave path first, because emplace_back may move the siblings that their
      // pointers refer to.
      path.resize(k);
      expected.resize(k + 1);
      path.back()->children.emplace_back();
      path.push_back(&path.back()->children.back());
      placed = true;
    }
    if (!placed && expected.size() > level + 1 && expected[level + 1] == position) {
      path.back()->children.emplace_back();
      path.push_back(&path.back()->children.back());
    }
    // A record that no link leads to lands in the current group, replacing its name and adding to
    // its pairs.
    PlainGroup& group = *path.back();
    group.nameOffset = plainWord(file, position);
    const std::uint32_t sibling = plainWord(file, position + 4);
    const std::uint32_t child = plainWord(file, position + 8);
    // The count is signed: 0xFFFFFFFF becomes -1 and reads no pairs.
    const auto count = std::int32_t(plainWord(file, position + 12));
    position += 16;
    if (sibling != kNoLink) {
      if (path.size() == 1) return FaultKind::damagedRootSibling;
      expected[path.size() - 1] = sibling;
    }
    if (child != kNoLink) expected.push_back(child);
    for (std::int32_t i = 0; i < count; ++i) {
      if (position + 8 > poolStart) return FaultKind::damagedRecordOverrun;
      group.pairs.emplace_back(plainWord(file, position), plainWord(file, position + 4));
      position += 8;
    }
  }

  const auto crlf = [](const std::string& in) {
    std::string out;
    for (char c : in) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  };
  std::string out = "XMLB ";
  // The lambda receives itself as self, since it cannot use its own name while its type is being
  // deduced.
  const auto write = [&](const auto& self, const PlainGroup& group, std::size_t depth) -> void {
    const std::string indent(3 * depth, ' ');
    out += indent + crlf(text(group.nameOffset)) + " {\r\n";
    for (const auto& [key, value] : group.pairs) {
      out += indent + crlf(text(key)) + " = " + crlf(text(value)) + " ;\r\n";
    }
    for (const PlainGroup& child : group.children) {
      self(self, child, depth + 1);
      out += "\r\n";
    }
    out += indent + "}\r\n";
  };
  write(write, root, 0);
  return out;
}

}  // namespace vell::testing
