#pragma once
// The steps both sequences share. Opening: the input is opened and read whole,
// refused when it is the output file itself, and only then is the output
// created or emptied.

#include <cstdlib>
#include <new>
#include <string>

#include "shared/byte_buffer.hpp"
#include "shared/console.hpp"
#include "shared/files.hpp"
#include "shared/messages.hpp"

namespace vell {

inline void openInputAndOutput(const std::string& inputName, const std::string& outputName,
                               ByteBuffer& inputBytes, OutputFile& output) {
  InputFile input;
  if (!input.open(inputName) || !input.readAll(inputBytes)) {
    fatalStop(msg::kInputNotOpened, Layout::spaced);
  }
  // Opening the output would empty the input before it was converted.
  if (input.isSameFileAs(outputName)) fatalStop(msg::kSameFile, Layout::spaced);
  input.close();
  if (!output.open(outputName)) fatalStop(msg::kOutputNotOpened, Layout::spaced);
}

// A successful run ends right after its success line. The tree, the pool and
// the buffers are left to the system instead of being freed piece by piece,
// which on a large file would be a good part of the whole run's time.
[[noreturn]] inline void endAfterSuccess() { std::exit(0); }

// Runs a whole conversion, which ends the run itself. Running out of memory,
// which a large or hostile file can cause, ends like every other failure: its
// message, the output cut back to empty, status 0.
template <typename Conversion>
[[noreturn]] void convertOrStop(OutputFile& output, Conversion conversion) {
  try {
    conversion();
  } catch (const std::bad_alloc&) {
    output.discardContents();
    fatalStop(msg::kOutOfMemory, Layout::spaced);
  }
  endAfterSuccess();
}

}  // namespace vell
