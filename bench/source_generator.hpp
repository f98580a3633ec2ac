#pragma once
// Makes large, realistic text sources for measuring the conversions: a
// configuration-like tree 3 to 5 levels deep with many groups and attributes,
// drawn from a vocabulary of a few thousand names and values so that the
// string pool de-duplicates heavily. The text is in exactly the form the text
// writer emits (CR LF line ends, 3 spaces per level, an empty line after every
// child's closing line), so decompiling its binary gives the same bytes back.

#include <cstdint>
#include <string>

namespace vell::bench {

// Appends a text source of about `targetBytes` bytes (a little more: the last
// section is finished) to `out`. The same seed always gives the same text.
// With `distinct`, every key and value carries a number of its own, so that
// nearly no string repeats.
void generateSource(std::string& out, std::uint64_t targetBytes, std::uint64_t seed,
                    bool distinct = false);

// Appends a text source of about `targetBytes` bytes in which nearly every
// string is its own: the root holds groups named g<group>, each with 8
// attributes keyed k<group>_<n> whose values are 11 random hex digits. Its
// binary file is a little larger than the text.
void generateNearlyDistinct(std::string& out, std::uint64_t targetBytes, std::uint64_t seed);

}  // namespace vell::bench
