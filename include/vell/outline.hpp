#pragma once
// A text source as the reader takes it, line by line: each group with the
// lines it spans, each attribute's key and value as they are cut out by
// position, and what every line is to the reader. Editors build their
// outlines, folds and hovers on it; it reads any text, faulty ones too, as
// far as the reader would.
//
//   vell::Result<vell::Outline> outline = vell::outline(text);
//   for (const vell::OutlineGroup& g : outline->groups) fold(g.line, g.closingLine);
//
// Compiles as C++17.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export.h"
#include "fault.hpp"

namespace vell {

// What one line is to the reader.
enum class LineRole : std::uint8_t {
  root,       // line 1: the keyword, the root's name and its brace
  opening,    // opens a group
  closing,    // closes the innermost open group
  attribute,  // a key and a value of the innermost open group
  note,       // starts with "#" or "//" and holds no "{", "}" or "=": ignored on purpose
  ignored,    // any other line the reader ignores (a blank line among them)
  unread,     // a line compiling stops at, or one after the text has no open group
};

struct OutlineGroup {
  std::string name;           // as the reader takes it
  std::uint64_t line;         // the opening line, from 1 (1 for the root)
  std::uint64_t closingLine;  // 0 when the group is never closed
  std::size_t depth;          // 0 for the root
  std::size_t parent;         // the index of its group in Outline::groups; npos for the root
};

struct OutlineAttribute {
  std::string key;    // as the reader cuts it
  std::string value;  // as the reader cuts it
  std::uint64_t line;
  std::size_t group;  // the index of its group in Outline::groups
};

struct OutlineLine {
  LineRole role;
  // root, opening, closing: the group's index; attribute: the attribute's
  // index; npos for the others.
  std::size_t index;
};

struct Outline {
  std::vector<OutlineGroup> groups;          // by opening line; the root first
  std::vector<OutlineAttribute> attributes;  // by line
  std::vector<OutlineLine> lines;            // one for each line, line 1 first
};

// The outline of a text source given exactly as read from a file. A text
// whose first line has no place for the root's brace has no groups. Fails
// only when memory runs out.
VELL_API Result<Outline> outline(std::string_view text);

// The names of the groups from the root down to `group`.
VELL_API std::vector<std::string> groupPath(const Outline& outline, std::size_t group);

}  // namespace vell
