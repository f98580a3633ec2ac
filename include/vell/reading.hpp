#pragma once
// What a file's bytes are, and how strictly a binary file is read.
//
//   switch (vell::detect(bytes)) {
//     case vell::Form::binary: ... vell::decompile(bytes) ...
//     case vell::Form::text:   ... vell::compile(bytes) ...
//     case vell::Form::empty:  ...
//   }
//
// Compiles as C++17.

#include <cstdint>
#include <string_view>

namespace vell {

enum class Form : std::uint8_t {
  empty,   // no bytes at all
  binary,  // a binary file, sound or damaged
  text,    // a text source, or anything else that is not a binary file
};

// The one verdict every front end gives on what bytes are. A binary file:
// bytes that start with the binary header (or are a cut-off piece of it), or
// whose first 12 bytes hold a zero byte and whose first line does not read
// as a text source's first line (a binary file whose header was damaged). A
// text source: everything else, above all a first line with an opening brace
// after its first byte and no zero byte before that brace.
[[nodiscard]] Form detect(std::string_view bytes) noexcept;

// How a binary file is read.
enum class Reading : std::uint8_t {
  // Only a file as the compiler writes it is read. The header must be the
  // binary header, every name, key and value offset must name a string of
  // the pool, every link must lead to a record, every record after the root's
  // must be reached by a link, and no attribute count may be negative.
  // Anything else is a fault at its byte position: a damaged file never
  // reads as other data. Decompiling also refuses a string that its text
  // line would not read back as the same string.
  strict,
  // As the console programs read: the header is not looked at, an offset
  // that names no string reads as an empty string, a record that no link
  // reaches joins the group before it, a link that leads nowhere is ignored,
  // and every string is written as it is.
  lenient,
};

}  // namespace vell
