// Fuzz target: binary file to text source. Any bytes either give a fault
// whose message starts with "Error: " or a text of the writer's frame; and
// opening the same bytes as a document gives the same fault, or a document
// whose walk, printed in the text form through its public accessors, is
// that text byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"

namespace {

using vell::fuzzing::require;

void appendText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

// The document as the text writer prints it, with a stack of its own.
std::string printDocument(const vell::Document& document) {
  struct Open {
    vell::ChildRange::iterator next;
    vell::ChildRange::iterator end;
  };
  std::string out = "XMLB ";
  std::vector<Open> stack;
  const auto open = [&](const vell::Group& group) {
    const std::string indent(3 * stack.size(), ' ');
    out += indent;
    appendText(out, group.name());
    out += " {\r\n";
    for (const vell::Attribute attribute : group.attributes()) {
      out += indent;
      appendText(out, attribute.key);
      out += " = ";
      appendText(out, attribute.value);
      out += " ;\r\n";
    }
    const vell::ChildRange children = group.children();
    stack.push_back({children.begin(), children.end()});
  };
  open(document.root());
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next != top.end) {
      const vell::Group child = *top.next++;
      open(child);
      continue;
    }
    stack.pop_back();
    out.append(3 * stack.size(), ' ');
    out += stack.empty() ? "}\r\n" : "}\r\n\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vell::Result<std::string> text = vell::decompile(bytes);
  const vell::Result<vell::Document> document = vell::Document::open(bytes);
  if (!text) {
    require(text.fault().message().rfind("Error: ", 0) == 0, "a fault without an error message");
    require(!document.ok(), "a document opened where decompiling failed");
    require(document.fault() == text.fault(), "the document's fault differs from decompiling's");
    return 0;
  }
  require(text->rfind("XMLB ", 0) == 0, "the text does not start with the keyword");
  require(text->size() >= 3 && text->compare(text->size() - 3, 3, "}\r\n") == 0,
          "the text does not end with the root's closing line");
  require(document.ok(), "decompiling succeeded where opening the document failed");
  require(printDocument(*document) == *text, "the document's walk differs from the text");
  return 0;
}
