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

#include "conversions.hpp"
#include "tree_checks.hpp"

namespace {

using namespace vell::fuzzing;

// The binary that the compiler made of a text: decompile it and compile the
// text back.
void checkCompilerBinary(const Compiled& first) {
  Decompiled text;
  if (!decompileBinary(first.binary, text)) fault("a compiled file was refused: " + text.stopMessage);
  Compiled second;
  if (!compileText(text.text, second)) {
    fault("the text the writer made was refused: " + second.stopMessage);
  }
  if (!textReadsBackExactly(first.root)) return;
  require(second.binary == first.binary, "binary -> text -> binary changed the bytes");
  Decompiled again;
  if (!decompileBinary(second.binary, again)) fault("a compiled file was refused: " + again.stopMessage);
  require(again.text == text.text, "text -> binary -> text changed the writer's text");
}

void startFromText(std::string_view input) {
  Compiled first;
  if (!compileText(input, first)) return;
  checkCompilerBinary(first);
}

void startFromBinary(std::string_view input) {
  Decompiled first;
  if (!decompileBinary(input, first)) return;
  const bool exact = textReadsBackExactly(first.root);
  Compiled compiled;
  if (!compileText(first.text, compiled)) {
    require(!exact, "the text the writer made was refused: " + compiled.stopMessage);
    return;
  }
  if (exact) {
    Decompiled back;
    if (!decompileBinary(compiled.binary, back)) fault("a compiled file was refused: " + back.stopMessage);
    require(back.text == first.text, "binary -> text -> binary -> text changed the text");
  }
  checkCompilerBinary(compiled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  startFromText(input);
  startFromBinary(input);
  return 0;
}
