/*
 * Compiles text into the binary file, from one string or from a source read in pieces. Each way
 * fills a TextTree and hands it to writeCompiled, which lays out the pool before a byte is
 * written. Running out of memory while compiling comes back as a fault, not as an exception.
 */
#include "compile.hpp"

#include <memory>
#include <new>

#include "binary_writer.hpp"
#include "format/layout.hpp"
#include "output/memory_sink.hpp"
#include "output/output_buffer.hpp"
#include "parted_reader.hpp"
#include "text_reader.hpp"
#include "vell/convert.hpp"
#include "vell/stream.hpp"

namespace vell {

namespace detail {

std::optional<Fault> writeCompiled(TextTree& tree, ByteSink& sink) {
  tree.strings.closeIndex();  // its room goes to the pool's layout
  PoolLayout pool;
  if (auto fault = layOutPool(tree, pool)) return fault;
  // Cannot wrap: layOutPool has just checked this same sum against the file limit.
  const std::uint64_t fileSize = kHeaderSize + pool.recordAreaSize + pool.size;
  sink.expect(fileSize);
  OutputBuffer out(sink);
  writeBinaryFile(tree, pool, out);
  // writeBinaryFile returns nothing, so a write that failed at any point is noticed here.
  if (!out.finish()) return sink.writeFault();
  return std::nullopt;
}

}  // namespace detail

std::optional<Fault> compile(std::string_view text, ByteSink& sink, unsigned threads) {
  using namespace detail;
  try {
    TextTree tree;
    if (auto fault = readTextSourceInParts(text, tree, partsWorthReading(text.size(), threads))) {
      return fault;
    }
    return writeCompiled(tree, sink);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::optional<Fault> compile(ByteSource& source, ByteSink& sink) {
  using namespace detail;
  constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
  try {
    TextTree tree;
    TextSourceReader reader(tree);
    reader.expectBytes(source.sizeHint());
    // Set before the first piece is read, so the reader knows from the start that it can go back
    // to the source.
    if (source.canReadAgain()) reader.readAgainFrom(source);
    const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    while (true) {
      // No value means the read failed; zero bytes mean the end. The one buffer of 1048576 bytes
      // is used again for each piece, which may end in the middle of a line.
      const std::optional<std::size_t> got = source.read(piece.get(), kPieceBytes);
      if (!got) return source.readFault();
      if (*got == 0) break;
      if (auto fault = reader.read(std::string_view(piece.get(), *got))) return fault;
    }
    if (auto fault = reader.finish()) return fault;
    return writeCompiled(tree, sink);
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

Result<std::string> compile(std::string_view text) {
  try {
    std::string binary;
    StringSink sink(binary);
    // On a fault, whatever the sink has already put in the string is dropped.
    if (auto fault = compile(text, sink)) return *fault;
    return binary;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

std::optional<Fault> compileInto(std::string_view text, OutputMemory& into, unsigned threads) {
  detail::MemorySink sink(into);
  return compile(text, sink, threads);
}

}  // namespace vell
