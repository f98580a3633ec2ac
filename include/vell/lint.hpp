#pragma once
// Checks beyond the conversions' own. The text form cuts names, keys and
// values by position, so a slip made by hand (a space too few, a missing
// " ;") reads back as other data without any fault. `lint` names every line
// that will not read back as its author evidently meant, `format` mends the
// plainest of those slips, and `verify` looks strictly at a binary file.
// None of them changes what compiling or decompiling does.
//
//   vell::Result<std::vector<vell::Warning>> found = vell::lint(text);
//   if (found) for (const vell::Warning& w : *found) report(w.line, w.column, w.message);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export.h"
#include "fault.hpp"
#include "reading.hpp"

namespace vell {

enum class WarningKind : std::uint8_t {
  // Text sources; `format` mends these three.
  indentation,  // an opening or attribute line not indented 3 spaces per level
  separator,    // an "=" without one space on each side
  terminator,   // an attribute line not ending in " ;", an opening line not ending in " {"
  // Text sources; reported only.
  edgeSpace,    // a name, key or value that begins or ends with a space or tab
  ignoredText,  // a non-blank line the reader ignores, or text beside a closing brace
  braceInLine,  // a brace that makes what reads as an attribute an opening or closing line
  keyword,      // line 1 starts with a keyword other than XMLB, which is not kept
  rootName,     // line 1 gives the root a name other than the one it evidently means
  // (A line whose first characters past its indentation are "#" or "//" and
  // that holds no "{", "}" or "=" is a note: the reader ignores it, and so
  // does lint.)
  // Binary files.
  offsetNamesNoString,  // a name, key or value offset that is not where a pool string starts
  offsetPastEnd,        // an offset past the end of the file: the file was cut short
  linkOutsideRecords,   // a sibling or child link that leads to no later record
  notTextable,          // a string its text line would not read back as the same string
  // Text sources, reported only.
  noteHoldsData,  // a note holding "{", "}" or "=": the reader takes it as data
  leftOpen,  // a group never closed: where its closing line belongs, where the indentation shows it
};

// The kind's name as scripts and editors see it: "edge_space".
VELL_API std::string_view warningKindName(WarningKind kind) noexcept;

// A line as `format` writes it, without a line end: `indent` spaces, then
// `content`. Kept in two parts so that a warning costs what its own line
// costs however deep the line lies; text() writes the line out whole, for the
// one line a front end shows or applies.
struct MendedLine {
  std::uint64_t indent = 0;  // spaces, 3 per level
  std::string content;       // the line past its indentation

  bool empty() const noexcept { return indent == 0 && content.empty(); }
  std::uint64_t size() const noexcept { return indent + content.size(); }
  // The whole line; throws std::bad_alloc when memory runs out.
  std::string text() const { return std::string(std::size_t(indent), ' ') + content; }

  friend bool operator==(const MendedLine& a, const MendedLine& b) {
    return a.indent == b.indent && a.content == b.content;
  }
  friend bool operator!=(const MendedLine& a, const MendedLine& b) { return !(a == b); }
};

// The deepest indentation, in spaces (16 levels), that a message quotes and
// a front end listing every warning writes out in full. Past it a message
// states the count instead ("write \"g {\" indented 3 x 4000 spaces"), so
// that the warnings of a text stay within a fixed multiple of its size.
inline constexpr std::uint64_t kIndentWrittenOut = 48;

// How far past a line's own length `format` indents it, at most, in spaces
// (100 levels). A text nested far deeper than its indentation shows would
// grow with the square of its nesting; format leaves it alone with a fault at
// the first line with data it would indent further (the reader takes such a
// line as too short for its depth: it does not compile either), and leaves a
// closing line it would indent further as it is.
inline constexpr std::uint64_t kMostSpacesFormatAdds = 300;

struct Warning {
  WarningKind kind;
  std::uint64_t line;      // text sources: the line, from 1; binary files: 0
  std::uint64_t column;    // text sources: the byte in the line, from 1; binary files: 0
  std::uint64_t position;  // binary files: the file position of the word at fault; text sources: 0
  std::string message;     // what will be read, and what to write instead
  // For the kinds `format` mends: the line as it writes it; empty for the
  // others.
  MendedLine replacement;
};

// The warnings for a text source given exactly as read from a file, in line
// order, at most one per line besides a group left open (which stands at its
// opening line). Faults of the text are compile's to report;
// the lines around them are still looked at. Fails only when memory runs out.
VELL_API Result<std::vector<Warning>> lint(std::string_view text);

// The text with every line that has an indentation, separator or terminator
// warning rewritten as it evidently means: 3 spaces of indentation per level,
// "KEY = VALUE ;" with key and value trimmed, a group's name trimmed and
// followed by " {". A closing line that holds only its "}" is indented like
// its group's opening line (the reader ignores a closing line's indentation,
// so no data changes). Every other byte stays as it is; a rewritten line ends
// like the first line of the text. Fails with the fault compiling gives when
// the text is blank, its first line has no place for the root's brace, or its
// brackets do not balance; and with an indentation fault at the first line
// with data it would indent by more than its length and kMostSpacesFormatAdds,
// its reason saying so.
VELL_API Result<std::string> format(std::string_view text);

// True for the kinds `format` mends.
VELL_API bool formatMends(WarningKind kind);

// The warnings for a binary file, in file order: offsets that name no
// string, offsets past the file's end, links that lead to no record, strings
// that the text form cannot carry. Fails with the fault lenient decompiling
// gives when the file cannot be read at all.
VELL_API Result<std::vector<Warning>> verify(std::string_view binary);

// What `vell check` reports for a file, whatever its form: the one check
// every front end gives.
struct Findings {
  Form form = Form::empty;        // detect()'s verdict; an empty file is checked as a text
  std::optional<Fault> fault;     // a text: compiling's; a binary file: strict reading's
  std::vector<Warning> warnings;  // lint's or verify's, without one where the fault lies
};

// Checks `bytes` as detect() judges them. Fails only when memory runs out.
VELL_API Result<Findings> check(std::string_view bytes);

}  // namespace vell
