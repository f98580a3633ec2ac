// Binary file to JSON: the file is opened in place as a document, then its
// groups are written in document order. Each group's depth says how many
// groups close before it, so the closing brackets need no recursion as deep
// as the file nests.
#include <algorithm>
#include <new>

#include "json_stream.hpp"
#include "vell/document.hpp"

namespace vell::json {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// A JSON string's contents: quotes, backslashes and control bytes escaped,
// everything else (UTF-8 included) as it is.
void writeEscaped(BufferedWriter& out, std::string_view text) {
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

void writeString(BufferedWriter& out, std::string_view text) {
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

// `top` and every group below it, `top` as the outermost object.
void writeGroups(const Group& top, BufferedWriter& out) {
  std::size_t openDepth = top.depth();  // the depth of the last group written, while any is open
  bool first = true;
  for (const Group group : top.subtree()) {
    const std::size_t depth = group.depth();
    if (!first) {
      // The groups from the last one up to this one's parent close, and this
      // one follows as a sibling; right below the last one, it is its first child.
      for (std::size_t closing = depth; closing <= openDepth; ++closing) out.write("]}");
      if (depth <= openDepth) out.write(",");
    }
    first = false;
    out.write("{\"name\":");
    writeString(out, group.name());
    out.write(",\"attributes\":[");
    bool firstPair = true;
    for (const Attribute attribute : group.attributes()) {
      out.write(firstPair ? "[" : ",[");
      firstPair = false;
      writeString(out, attribute.key);
      out.write(",");
      writeString(out, attribute.value);
      out.write("]");
    }
    out.write("],\"children\":[");
    openDepth = depth;
  }
  for (std::size_t closing = top.depth(); closing <= openDepth; ++closing) out.write("]}");
  out.write("\n");
}

}  // namespace

std::optional<Fault> writeJson(std::string_view binary, ByteSink& sink, Reading reading) {
  try {
    Result<Document> document = Document::open(binary, reading);
    if (!document) return document.fault();
    // JSON takes a few times the binary file's size: a small file gets a
    // small buffer.
    const std::size_t capacity = std::clamp<std::size_t>(binary.size() * 4, std::size_t{64} << 10,
                                                         BufferedWriter::kDefaultCapacity);
    BufferedWriter out(sink, capacity);
    writeGroups(document->root(), out);
    if (!out.finish()) return sink.writeFault();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::string groupToJson(const Group& group) {
  std::string json;
  StringSink sink(json);
  BufferedWriter out(sink, std::size_t{64} << 10);
  writeGroups(group, out);
  (void)out.finish();  // a string sink takes every write, or throws
  return json;
}

std::string stringToJson(std::string_view text) {
  std::string json;
  StringSink sink(json);
  BufferedWriter out(sink, std::size_t{4} << 10);
  writeString(out, text);
  (void)out.finish();
  return json;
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
