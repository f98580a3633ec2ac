#include <new>
#include <string>

#include "binary_walk.hpp"
#include "output/memory_sink.hpp"
#include "text_in_turns.hpp"
#include "text_writer.hpp"
#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace vell {

std::optional<Fault> decompile(std::string_view file, ByteSink& sink, Reading reading) {
  using namespace detail;
  try {
    BinaryFile binary;
    const Strictness strictness =
        reading == Reading::strict ? Strictness::strictText : Strictness::lenient;
    if (std::optional<Fault> fault = checkBinaryFile(file, binary, strictness)) return fault;
    // A damaged file gets its fault and no text: unless the sink drops what
    // it took before a fault, the whole file is walked once before any text
    // is written. A text in memory gets its room at once in that walk; one
    // that could never fit is refused before any of it is made.
    if (sink.wantsSize()) {
      std::uint64_t size = 0;
      if (std::optional<Fault> fault = measureTextSource(binary, size)) return fault;
      sink.expect(size);
    } else if (!sink.dropsWrittenOnFault()) {
      if (std::optional<Fault> fault = checkRecords(binary)) return fault;
    }
    if (writingInTurnsPays(binary, sink)) return writeTextSourceInTurns(binary, sink);
    return writeTextSourceTo(binary, sink);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Result<std::string> decompile(std::string_view binary, Reading reading) {
  try {
    std::string text;
    StringSink sink(text);
    if (std::optional<Fault> fault = decompile(binary, sink, reading)) return *fault;
    return text;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::optional<Fault> decompileInto(std::string_view binary, OutputMemory& into, Reading reading) {
  detail::MemorySink sink(into);
  return decompile(binary, sink, reading);
}

}  // namespace vell
