#include <cstring>
#include <new>
#include <stdexcept>

#include "vell/stream.hpp"

namespace vell {

Fault writeFaultOf(int error) {
  if (error == 0) return Fault(FaultKind::outputNotWritten);
  return Fault::fromSystem(FaultKind::outputNotWritten, error, std::strerror(error));
}

// A string that cannot grow any more is out of memory like any other
// allocation.
bool StringSink::write(std::string_view bytes) {
  try {
    out_.append(bytes);
  } catch (const std::length_error&) {
    throw std::bad_alloc();
  }
  return true;
}

void StringSink::expect(std::uint64_t bytes) {
  if (bytes > out_.max_size()) throw std::bad_alloc();
  out_.reserve(std::size_t(bytes));
}

}  // namespace vell
