#pragma once
// Binary files as JSON and back, for the front ends (`vell`, the web page,
// scripting modules): bytes in, bytes out, faults as values. Compiles as C++17.
//
// The mapping. A group is one JSON object
//
//   {"name": S, "attributes": [[KEY, VALUE], ...], "children": [GROUP, ...]}
//
// and the whole file is its root group. Attributes and children keep their
// order; duplicate keys stay as they are. Each string S, KEY, VALUE is a JSON
// string when its bytes are valid UTF-8, and otherwise the object
// {"base64": "..."} holding its bytes in standard Base64 (with padding). So
// every binary file that decompiles turns into JSON and back into the binary
// file that compiling its tree gives: the same bytes for every file the
// compiler wrote.
//
// Reading JSON accepts the members of a group in any order; "attributes"
// and "children" may be left out when empty; any other member, a value of
// another type or a string with a zero byte (which a binary file cannot
// store) is a fault at the place where it shows. A string object may be
// given for a valid UTF-8 string too.
//
// Writing JSON gives one line: the document without spaces, then "\n".

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "vell/document.hpp"
#include "vell/fault.hpp"
#include "vell/reading.hpp"

namespace vell::json {

// A fault in a JSON text: its syntax, or a value that does not fit the
// mapping. Line and column count from 1; the column counts bytes.
struct JsonFault {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;  // lower case, no line end, e.g. "expected a group object"

  friend bool operator==(const JsonFault& a, const JsonFault& b) {
    return a.line == b.line && a.column == b.column && a.message == b.message;
  }
};

// "LINE:COL: MESSAGE".
std::string describe(const JsonFault& fault);

// The binary file as JSON; the fault is the one reading the same bytes
// in a Document reports (a damaged file, memory).
Result<std::string> binaryToJson(std::string_view binary, Reading reading = Reading::strict);

// One group of an open document and everything below it, in the same
// mapping and form (one line). Throws std::bad_alloc when memory runs out.
std::string groupToJson(const Group& group);
// One string as the mapping writes it: a JSON string, or {"base64": ...}.
std::string stringToJson(std::string_view text);

// What reading JSON gives: the binary file's bytes, a fault in the JSON, or
// a fault of the conversion itself (a file too large for 32-bit offsets,
// memory).
using JsonToBinary = std::variant<std::string, JsonFault, Fault>;

JsonToBinary jsonToBinary(std::string_view json);

}  // namespace vell::json
