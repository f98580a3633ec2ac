// Fuzz target: both directions in turn, the input taken once as a text
// source and once as a binary file.
//
// - A compiled file always decompiles, and the text the writer makes always
//   compiles.
// - When every string of the tree survives the text form (tree_checks.hpp),
//   text -> binary -> text -> binary gives the first binary again, and a
//   binary from the compiler decompiles and compiles back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "tree_checks.hpp"
#include "vell/convert.hpp"

namespace {

using namespace vell;
using namespace vell::fuzzing;

std::string decompiledOrFault(const std::string& binary) {
  Result<std::string> text = decompile(binary, Reading::lenient);
  if (!text) fault("a compiled file was refused: " + text.fault().message());
  return std::move(*text);
}

// True when every string of the tree `source` compiled into (`binary`)
// survives the text form. The pool cuts a string at a zero byte, so a text
// that holds one (before the byte that ends it) never comes back as itself.
bool readsBackExactly(std::string_view source, const std::string& binary) {
  if (source.substr(0, source.find('\x1A')).find('\0') != std::string_view::npos) return false;
  const Result<Document> document = Document::open(binary);
  if (!document) fault("a compiled file was refused: " + document.fault().message());
  return textReadsBackExactly(flatten(*document));
}

// The binary that the compiler made of `source`: decompile it and compile
// the text back.
void checkCompilerBinary(std::string_view source, const std::string& first) {
  const std::string text = decompiledOrFault(first);
  const Result<std::string> second = compile(text);
  if (!second) fault("the text the writer made was refused: " + second.fault().message());
  if (!readsBackExactly(source, first)) return;
  require(*second == first, "binary -> text -> binary changed the bytes");
  require(decompiledOrFault(*second) == text, "text -> binary -> text changed the writer's text");
}

void startFromText(std::string_view input) {
  const Result<std::string> first = compile(input);
  if (first) checkCompilerBinary(input, *first);
}

void startFromBinary(std::string_view input) {
  const Result<std::string> first = decompile(input, Reading::lenient);
  if (!first) return;
  const Result<Document> document = Document::open(input, Reading::lenient);
  if (!document) fault("a file that decompiles does not open: " + document.fault().message());
  const bool exact = textReadsBackExactly(flatten(*document));
  // Strict decompiling takes exactly the sound files whose strings the text
  // carries, and its text then compiles to a file of the same text.
  const Result<std::string> strict = decompile(input);
  require(strict.ok() == (Document::open(input).ok() && exact),
          "strict decompiling refused a sound file the text carries, or took another");
  if (strict) {
    const Result<std::string> compiled = compile(*strict);
    require(compiled.ok() && decompile(*compiled).ok() && *decompile(*compiled) == *strict,
            "a text strict decompiling wrote does not come back as itself");
  }
  const Result<std::string> compiled = compile(*first);
  if (!compiled) {
    require(!exact, "the text the writer made was refused: " + compiled.fault().message());
    return;
  }
  if (exact) {
    require(decompiledOrFault(*compiled) == *first,
            "binary -> text -> binary -> text changed the text");
  }
  checkCompilerBinary(*first, *compiled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  startFromText(input);
  startFromBinary(input);
  return 0;
}
