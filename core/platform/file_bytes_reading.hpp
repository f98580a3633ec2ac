#pragma once
// What the POSIX and Windows halves of reading a whole file share: handing a
// mapping or a buffer to FileBytes, and the plain read for what cannot be
// mapped.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <variant>

#include "vell/files.hpp"

namespace vell {

namespace platform {
void unmapFile(void* mapping, std::size_t size) noexcept;
// Watches a mapped file for being cut while it is mapped (see
// FileAccess::map): the slot it is watched in, or -1 where it cannot be (no
// slot free, or a platform where a mapped file cannot be cut).
int watchMapping(void* mapping, std::size_t size) noexcept;
// Whether the mapping watched in `slot` met the file's new end.
bool mappingWasCut(int slot) noexcept;
void unwatchMapping(int slot) noexcept;
}  // namespace platform

struct FileBytesAccess {
  // `mapping` holds the whole file of `mappingSize` bytes; the bytes wanted
  // start at `start`.
  static void adoptMapping(FileBytes& bytes, void* mapping, std::size_t mappingSize,
                           std::size_t start) {
    FileBytes fresh;
    fresh.mapping_ = mapping;
    fresh.mappingSize_ = mappingSize;
    fresh.guardSlot_ = platform::watchMapping(mapping, mappingSize);
    start = std::min(start, mappingSize);
    fresh.view_ = std::string_view(static_cast<const char*>(mapping) + start, mappingSize - start);
    bytes = std::move(fresh);
  }
  static void adoptBuffer(FileBytes& bytes, std::unique_ptr<char[]> buffer, std::size_t size) {
    FileBytes fresh;
    fresh.buffer_ = std::move(buffer);
    fresh.view_ = std::string_view(fresh.buffer_.get(), size);
    bytes = std::move(fresh);
  }
};

// Reads until the end, at most `most` bytes. `expected` is the size the file
// says it has (0 when it cannot say): the buffer is that large, read into in
// one go, and grows only once it is full and a further byte still comes (the
// file grew, or did not know its size). `readSome(into, room)` gives the
// count read (0 at the end) or a SystemError; past `most`, pastLimit.
template <typename ReadSome>
std::optional<SystemError> readToEnd(FileBytes& into, std::size_t expected, std::uint64_t most,
                                     ReadSome readSome) {
  constexpr std::size_t kFirstBuffer = std::size_t{64} << 10;
  constexpr std::size_t kMaxRead = std::size_t{1} << 30;
  const auto limit =
      std::size_t(std::min<std::uint64_t>(most, std::numeric_limits<std::size_t>::max() / 2));
  std::size_t capacity = std::min(expected != 0 ? expected : kFirstBuffer, limit);
  std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
  std::size_t size = 0;
  while (true) {
    if (size == capacity) {
      // Full: one more byte tells whether the input has ended.
      char probe;
      const std::variant<std::size_t, SystemError> got = readSome(&probe, 1);
      if (const SystemError* error = std::get_if<SystemError>(&got)) return *error;
      if (std::get<std::size_t>(got) == 0) break;
      if (capacity == limit) return SystemError{0, true};
      // The input is longer than it said or than it has been so far: its
      // length is unknown, so the room grows by as much again, up to the bound.
      const std::size_t larger = std::min(std::max(capacity, kFirstBuffer) * 2, limit);
      std::unique_ptr<char[]> grown(new char[larger]);
      std::memcpy(grown.get(), buffer.get(), size);
      buffer = std::move(grown);
      capacity = larger;
      buffer[size++] = probe;
      continue;
    }
    const std::size_t room = std::min(capacity - size, kMaxRead);
    const std::variant<std::size_t, SystemError> got = readSome(buffer.get() + size, room);
    if (const SystemError* error = std::get_if<SystemError>(&got)) return *error;
    if (std::get<std::size_t>(got) == 0) break;
    size += std::get<std::size_t>(got);
  }
  FileBytesAccess::adoptBuffer(into, std::move(buffer), size);
  return std::nullopt;
}

}  // namespace vell
