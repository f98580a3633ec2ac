// Fuzz target: binary file to text source. Read leniently, any bytes either
// give a fault whose message starts with "Error: " or a text of the writer's
// frame; and opening the same bytes as a document gives the same fault, or a
// document whose walk, printed in the text form through its public
// accessors, is that text byte for byte. Read strictly, decompiling gives
// the lenient text or a fault; its fault is the strict document's, or the
// file opens and a string of it cannot be carried by the text; `check`
// gives a binary file the strict document's fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks.hpp"
#include "document_text.hpp"
#include "vell/convert.hpp"
#include "vell/document.hpp"
#include "vell/lint.hpp"

using vell::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vell::Result<std::string> text = vell::decompile(bytes, vell::Reading::lenient);
  const vell::Result<vell::Document> document = vell::Document::open(bytes, vell::Reading::lenient);
  const vell::Result<std::string> strictText = vell::decompile(bytes);
  const vell::Result<vell::Document> strictDocument = vell::Document::open(bytes);
  if (strictText) {
    require(text.ok() && *strictText == *text, "strict decompiling gave another text");
  } else if (strictText.fault().kind() == vell::FaultKind::notTextable) {
    require(strictDocument.ok(), "a string was judged before the file was found sound");
  } else {
    require(!strictDocument.ok() && strictDocument.fault() == strictText.fault(),
            "the strict document's fault differs from strict decompiling's");
  }
  if (strictDocument) require(document.ok(), "a file read strictly is refused leniently");
  if (vell::detect(bytes) == vell::Form::binary) {
    const vell::Result<vell::Findings> found = vell::check(bytes);
    require(found.ok(), "check failed on a file in memory");
    require(found->fault.has_value() != strictDocument.ok(), "check and strict reading disagree");
    if (found->fault) require(*found->fault == strictDocument.fault(), "check gave another fault");
  }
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
