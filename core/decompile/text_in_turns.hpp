#pragma once
// A large file's text written by two threads in turns. The file is cut
// into chunks by the position of the records the walk has reached, numbered
// as the walk meets them. Each thread walks the whole file, which costs
// little beside writing, and formats every other chunk into a buffer of
// its own. A chunk goes to the sink once the chunk before it has gone, so
// the sink takes the same bytes, in the same order, as from one thread.

#include <cstdint>
#include <optional>

#include "binary_walk.hpp"
#include "vell/stream.hpp"

namespace vell::detail {

// About a megabyte of text: each thread's buffer holds its chunk whole.
inline constexpr std::uint32_t kTurnChunkBytes = std::uint32_t{256} << 10;

// Whether `file` is large enough for a second thread to pay, the platform
// has one, and `sink` takes writes from any thread.
bool writingInTurnsPays(const BinaryFile& file, const ByteSink& sink);

// The text writeTextSource writes for `file`, written to `sink` in turns.
// The fault is the walk's; else, after a failed write, the sink's.
std::optional<Fault> writeTextSourceInTurns(const BinaryFile& file, ByteSink& sink,
                                            std::uint32_t chunkBytes = kTurnChunkBytes);

}  // namespace vell::detail
