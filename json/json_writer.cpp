// Binary file to JSON: the file is checked and indexed in place, then its
// groups are written in document order. A group's subtree ends where its
// index entry says, so closing brackets come from a stack of those ends
// instead of recursion as deep as the file nests.
#include <algorithm>
#include <new>
#include <vector>

#include "decompile/binary_index.hpp"
#include "fault/fault_table.hpp"
#include "json_stream.hpp"
#include "output/output_buffer.hpp"

namespace vell::json {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// A JSON string's contents: quotes, backslashes and control bytes escaped,
// everything else (UTF-8 included) as it is.
void writeEscaped(detail::OutputBuffer& out, std::string_view text) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.write(text.substr(runStart, i - runStart));
    runStart = i + 1;
    switch (byte) {
      case '"': out.write("\\\""); break;
      case '\\': out.write("\\\\"); break;
      case '\b': out.write("\\b"); break;
      case '\f': out.write("\\f"); break;
      case '\n': out.write("\\n"); break;
      case '\r': out.write("\\r"); break;
      case '\t': out.write("\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
        out.write(std::string_view(escape, sizeof escape));
      }
    }
  }
  out.write(text.substr(runStart));
}

void writeString(detail::OutputBuffer& out, std::string_view text) {
  if (isValidUtf8(text)) {
    out.write("\"");
    writeEscaped(out, text);
    out.write("\"");
  } else {
    out.write("{\"base64\":\"");
    out.write(toBase64(text));
    out.write("\"}");
  }
}

void writeGroups(const detail::BinaryIndex& index, detail::OutputBuffer& out) {
  std::vector<std::uint32_t> openEnds;  // subtree ends of the groups still open
  const auto count = std::uint32_t(index.groups.size());
  for (std::uint32_t id = 0; id < count; ++id) {
    bool firstChild = true;
    while (!openEnds.empty() && openEnds.back() <= id) {
      out.write("]}");
      openEnds.pop_back();
      firstChild = false;
    }
    if (id != 0 && !firstChild) out.write(",");
    const detail::IndexedGroup& group = index.groups[id];
    out.write("{\"name\":");
    writeString(out, index.stringAt(group.nameOffset));
    out.write(",\"attributes\":[");
    bool firstPair = true;
    index.forEachPair(group, [&](std::uint32_t key, std::uint32_t value) {
      out.write(firstPair ? "[" : ",[");
      firstPair = false;
      writeString(out, index.stringAt(key));
      out.write(",");
      writeString(out, index.stringAt(value));
      out.write("]");
    });
    out.write("],\"children\":[");
    openEnds.push_back(group.end);
  }
  for (std::size_t i = 0; i < openEnds.size(); ++i) out.write("]}");
  out.write("\n");
}

}  // namespace

std::optional<Fault> writeJson(std::string_view binary, ByteSink& sink, Reading reading) {
  try {
    detail::BinaryIndex index;
    if (std::optional<Fault> fault =
            detail::indexBinaryFile(binary, index, detail::strictnessOf(reading))) {
      return fault;
    }
    // JSON takes a few times the binary file's size: a small file gets a
    // small buffer.
    const std::size_t capacity = std::clamp<std::size_t>(binary.size() * 4, std::size_t{64} << 10,
                                                         detail::OutputBuffer::kDefaultCapacity);
    detail::OutputBuffer out(sink, capacity);
    writeGroups(index, out);
    if (!out.finish()) return sink.writeFault();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Result<std::string> binaryToJson(std::string_view binary, Reading reading) {
  try {
    std::string json;
    StringSink sink(json);
    if (std::optional<Fault> fault = writeJson(binary, sink, reading)) return *fault;
    return json;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::string describe(const JsonFault& fault) {
  return std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + fault.message;
}

}  // namespace vell::json
