// Fuzz target: text source to binary file. Any text either stops with an
// error message or compiles into a file of the promised layout that the
// binary reader takes back as the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversions.hpp"
#include "tree_checks.hpp"

namespace {

std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vell;
  using namespace vell::fuzzing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Compiled compiled;
  const bool accepted = compileText(input, compiled);
  // The programs' way of compiling must agree byte for byte, stops included.
  const StoreCompiled throughStore = compileTextThroughStore(input);
  require(throughStore.stopMessage == compiled.stopMessage,
          "compiling through the store stopped differently");
  require(throughStore.binary == compiled.binary, "compiling through the store wrote another file");
  if (!accepted) {
    require(compiled.stopMessage.rfind("Error: ", 0) == 0, "a stop without an error message");
    return 0;
  }
  const std::string& binary = compiled.binary;
  require(binary.size() == binaryFileSize(compiled.recordAreaSize, compiled.pool.nextOffset),
          "file size is not header + records + pool");
  require(wordAt(binary, 0) == 0x11B1 && wordAt(binary, 4) == 1, "wrong header words");
  require(wordAt(binary, 8) == kHeaderSize + compiled.recordAreaSize,
          "the root's name offset is not the pool start");

  Decompiled back;
  if (!decompileBinary(binary, back)) fault("a compiled file was refused: " + back.stopMessage);
  require(sameTreeThroughBinary(compiled.root, back.root),
          "the binary reader rebuilt a different tree");
  return 0;
}
