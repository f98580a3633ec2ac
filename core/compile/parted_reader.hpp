#pragma once
// Reads a large text source on several threads. The text is cut at line
// boundaries into parts; each part is read into a tree of its own, starting
// inside the groups its lines belong to, and the trees are then joined into
// the one tree a single reader would have built.

#include <cstddef>
#include <optional>
#include <string_view>

#include "text_tree.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

// Texts at least this long (a megabyte) are read in parts where the machine
// has more than one processor: below about half of that, starting threads
// costs more than it saves.
// The thread checker's and the fuzzers' builds set it to 0.
std::size_t partedReadingFrom();

// How many parts a text of `bytes` is read in on up to `threads` threads
// (0: one a processor): one below the threshold, where threads are
// missing, or on one processor.
std::size_t partsWorthReading(std::size_t bytes, unsigned threads);

// Fills an empty `tree` from the whole of `text` read in up to `parts`
// parts, one a thread. False where the parts could take the text
// differently from one reader (a fault after the first part, a 0x1A byte
// before the last, a first line the start depths cannot be told from, a
// text of one line): `tree` is then left empty for one reader to fill.
// A fault in the first part is one reader's fault, and is given in `fault`.
bool readInParts(std::string_view text, TextTree& tree, std::size_t parts,
                 std::optional<Fault>& fault);

// Fills an empty `tree` from the whole of `text`, read in up to `parts`
// parts where readInParts can, else in one go: the tree and any fault are
// always those readTextSource gives.
std::optional<Fault> readTextSourceInParts(std::string_view text, TextTree& tree,
                                           std::size_t parts);

}  // namespace vell::detail
