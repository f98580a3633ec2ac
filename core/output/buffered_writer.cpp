/*
 * Forwards the public writer's calls to an OutputBuffer it owns.
 */
#include <memory>

#include "output_buffer.hpp"
#include "vell/stream.hpp"

namespace vell {

// Changing one default without the other stops the build.
static_assert(BufferedWriter::kDefaultCapacity == detail::OutputBuffer::kDefaultCapacity);

BufferedWriter::BufferedWriter(ByteSink& sink, std::size_t capacity)
    : buffer_(std::make_unique<detail::OutputBuffer>(sink, capacity)) {}

// Defined here because deleting the buffer needs its complete type.
BufferedWriter::~BufferedWriter() = default;

void BufferedWriter::write(std::string_view bytes) { buffer_->write(bytes); }

bool BufferedWriter::finish() { return buffer_->finish(); }

}  // namespace vell
