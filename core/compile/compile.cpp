#include "compile.hpp"

#include <new>

#include "binary_writer.hpp"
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
    OutputBuffer out(sink);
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
