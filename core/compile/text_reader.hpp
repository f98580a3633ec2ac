#pragma once
// Reads a text source into a Group tree.
//
// The grammar is line-oriented and positional: a line is classified by
// whether it holds "{", "}" or "=" anywhere, and names, keys and values are
// cut out by fixed character counts (3 per nesting level of indentation, one
// character on each side of the "=", 2 trailing characters).

#include <string_view>

#include "shared/byte_buffer.hpp"
#include "shared/group.hpp"
#include "text_store.hpp"

namespace vell {

// Fills `root` from `text`, which has already been through text-mode reading.
// The tree's strings are views into `text`. Stops the conversion through
// fatalStop on a blank input, a misplaced first brace, a line too short for
// its indentation, an attribute without room for a value, or unbalanced
// brackets.
void readTextSource(std::string_view text, Group& root);

// The same reading for a large source: each distinct string is kept once in
// `store` and the tree's strings view the store, while the pages of `text`
// already read are handed over as spare memory (spare_memory.hpp) as the
// reading goes on. The text and the tree are then never both whole in memory.
// Afterwards `text` holds nothing usable.
void readTextSourceIntoStore(ByteBuffer& text, Group& root, TextStore& store);

// The part of `text` before its first space; `text` becomes the part after
// that space. Without a space the word is the whole text and `text` stays.
std::string_view splitFirstWord(std::string_view& text);

// `line` without its first 3 x depth characters, then without its last 2
// (unless fewer than 2 remain). The line must hold at least 3 x depth characters.
std::string_view childGroupName(std::string_view line, std::size_t depth);

}  // namespace vell
