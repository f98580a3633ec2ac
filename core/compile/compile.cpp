#include "compile.hpp"

#include <algorithm>
#include <new>

#include "binary_writer.hpp"
#include "model/binary_format.hpp"
#include "text_reader.hpp"
#include "vell/convert.hpp"

namespace vell {

namespace detail {

std::optional<Fault> compileText(std::string_view text, ByteSink& sink) {
  try {
    TextTree tree;
    if (auto fault = readTextSource(text, tree)) return fault;
    PoolLayout pool;
    if (auto fault = layOutPool(tree, pool)) return fault;
    const std::uint64_t fileSize = kHeaderSize + pool.recordAreaSize + pool.size;
    sink.expect(fileSize);
    // A small file needs no more buffer than its own size.
    OutputBuffer out(
        sink, std::size_t(std::min<std::uint64_t>(fileSize, OutputBuffer::kDefaultCapacity)));
    writeBinaryFile(tree, pool, out);
    if (!out.finish()) return Fault(FaultKind::outputNotWritten);
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace detail

Result<std::string> compile(std::string_view text) {
  try {
    std::string binary;
    detail::StringSink sink(binary);
    if (auto fault = detail::compileText(text, sink)) return *fault;
    return binary;
  } catch (const std::bad_alloc&) {
    return Fault(FaultKind::outOfMemory);
  }
}

}  // namespace vell
