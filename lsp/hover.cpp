// Hover: what the reader takes from the line under the cursor, with the path
// of its group, so that a slip shows as the data it becomes.
#include "features.hpp"
#include "vell/outline.hpp"

namespace vell::lsp {

namespace {

// A name, key or value shown quoted, control bytes escaped.
std::string quotedText(std::string_view text) {
  // Bytes from 0x80 up pass through unchanged, so UTF-8 sequences stay whole.
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, such bytes would be negative and pass for control bytes without this
    // cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // One hex digit for each half of the byte: 0x1B gives 1 and 11, written \x1b.
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Each name is quoted by itself, so a slash inside a name cannot pass for the separator: the names
// a and b / c give "a" / "b / c". Even an empty name adds its two quotes, which keeps the test for
// a separator right.
std::string pathText(const Outline& tree, std::size_t group) {
  std::string text;
  for (const std::string& name : groupPath(tree, group)) {
    if (!text.empty()) text += " / ";
    text += quotedText(name);
  }
  return text;
}

// The role decides what line.index points into: tree.groups for a root, opening or closing line,
// tree.attributes for an attribute. The other roles leave it unread.
std::string describe(const Outline& tree, const OutlineLine& line) {
  switch (line.role) {
    case LineRole::root:
    case LineRole::opening: {
      const OutlineGroup& group = tree.groups[line.index];
      std::string text = std::string(line.role == LineRole::root ? "root group" : "group") +
                         "\nname: " + quotedText(group.name) +
                         "\npath: " + pathText(tree, line.index);
      // A closing line of 0 stands for a group that was never closed, as line numbers shown here
      // count from 1.
      text += group.closingLine != 0 ? "\nclosed on line " + std::to_string(group.closingLine)
                                     : std::string("\nnever closed");
      return text;
    }
    case LineRole::closing: {
      const OutlineGroup& group = tree.groups[line.index];
      return "closes the group " + pathText(tree, line.index) + " opened on line " +
             std::to_string(group.line);
    }
    case LineRole::attribute: {
      const OutlineAttribute& attribute = tree.attributes[line.index];
      return "attribute of " + pathText(tree, attribute.group) +
             "\nkey: " + quotedText(attribute.key) + "\nvalue: " + quotedText(attribute.value);
    }
    case LineRole::note: return "a note: the reader ignores this line";
    case LineRole::ignored: return "the reader ignores this line";
    case LineRole::unread: return "not read: compiling stops at or before this line";
  }
  // Reached only by a role with no case above. Having no default lets compilers warn when a new
  // role is left out.
  return {};
}

}  // namespace

// Position lines count from 0 and index the outline's lines directly, so the bound is tested
// before any lookup. A failed outline gives null too, not an error. The column plays no part: the
// answer is the same anywhere on the line.
Json hover(const Document& document, PositionUnits units, Position position) {
  const Result<Outline>& found = document.analysis.outline(document.text);
  if (!found || position.line >= found->lines.size()) return nullptr;
  const std::string_view content =
      withoutCarriageReturn(document.lines.line(document.text, std::size_t(position.line)));
  // The range spans the whole line without its carriage return, its end counted in the client's
  // units.
  return Json{{"contents", Json{{"kind", "plaintext"},
                                {"value", describe(*found, found->lines[position.line])}}},
              {"range", rangeJson(position.line, 0, position.line,
                                  unitsIn(content, content.size(), units))}};
}

}  // namespace vell::lsp
