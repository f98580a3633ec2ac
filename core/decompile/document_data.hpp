#pragma once
// What an open Document holds: the index of its file, each group's depth
// (so that a walk of every group needs no stack) and parent, and, when the document
// opened the file itself, the bytes it owns (a mapping or a buffer).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "binary_index.hpp"

namespace vell::detail {

// Bytes a document keeps alive for as long as it is open.
struct OwnedBytes {
  OwnedBytes() = default;
  OwnedBytes(const OwnedBytes&) = delete;
  OwnedBytes& operator=(const OwnedBytes&) = delete;
  virtual ~OwnedBytes() = default;
  virtual std::string_view bytes() const noexcept = 0;
};

struct DocumentData : BinaryIndex {
  std::vector<std::uint32_t> depths;   // by group, 0 for the root
  std::vector<std::uint32_t> parents;  // by group; none for the root
  std::unique_ptr<OwnedBytes> owned;  // empty when the caller keeps the bytes
};

}  // namespace vell::detail
