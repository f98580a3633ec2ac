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
#include "document_text.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"

using vell::fuzzing::require;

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
  require(vell::testing::documentText(*document) == *text,
          "the document's walk differs from the text");
  return 0;
}
