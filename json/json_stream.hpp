#pragma once
// The JSON conversions of vell_json.hpp for programs that stream: the binary
// file's JSON goes to a sink piece by piece, and JSON is read from a source
// through one reused buffer, so that neither whole JSON text nor a tree of
// it is ever held in memory.

#include <optional>
#include <string_view>
#include <variant>

#include "vell/stream.hpp"
#include "vell_json.hpp"

namespace vell::json {

// The whole binary file is checked before the first byte reaches `sink`.
// A failed write to the sink is the fault outputNotWritten. JSON carries
// every string, so strict reading refuses damage alone.
std::optional<Fault> writeJson(std::string_view binary, ByteSink& sink, Reading reading);

// Reads one JSON document from `source` and writes its binary file to
// `sink`; nothing reaches the sink after a fault. A failed read is the fault
// inputNotOpened.
using JsonReadFault = std::variant<JsonFault, Fault>;
std::optional<JsonReadFault> compileJsonFrom(ByteSource& source, ByteSink& sink);

// Helpers of the mapping, exposed for their tests.
bool isValidUtf8(std::string_view bytes);
std::string toBase64(std::string_view bytes);
// Nothing when `text` is not standard padded Base64.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace vell::json
