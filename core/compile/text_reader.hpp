#pragma once
// Reads a text source into a TextTree.
//
// The grammar is line-oriented and positional: a line is classified by
// whether it holds "{", "}" or "=" anywhere, and names, keys and values are
// cut out by fixed character counts (3 per nesting level of indentation, one
// character on each side of the "=", 2 trailing characters).

#include <optional>
#include <string_view>

#include "text_tree.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

// Fills an empty `tree` from `text`, exactly as read from a file: carriage
// returns are dropped wherever they stand and a 0x1A byte ends the text. The
// tree's strings view `text`, which must outlive it. Faults: a blank text, a
// misplaced first brace (line 1), a line too short for its indentation or an
// attribute without room for a value (that line), unbalanced brackets (the
// surplus closing line, a line that opens a group or holds an attribute after
// the root has closed, or the opening line of the innermost group left open),
// and a file that would pass 4 GiB.
std::optional<Fault> readTextSource(std::string_view text, TextTree& tree);

// The part of `text` before its first space; `text` becomes the part after
// that space. Without a space the word is the whole text and `text` stays.
std::string_view splitFirstWord(std::string_view& text);

// `line` without its first 3 x depth characters, then without its last 2
// (unless fewer than 2 remain). The line must hold at least 3 x depth characters.
std::string_view childGroupName(std::string_view line, std::size_t depth);

}  // namespace vell::detail
