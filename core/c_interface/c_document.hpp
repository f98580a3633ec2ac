#pragma once
// An open document as the C interface hands it out: the document, read by
// group number in document order, and where the last attribute read was.

#include <cstdint>
#include <optional>
#include <utility>

#include "vell/document.hpp"
#include "vell/reading.hpp"
#include "vell/vell.h"

struct vell_document {
  explicit vell_document(vell::Document opened) : document(std::move(opened)) {}

  // The group numbered `group`, if there is one: groups are numbered in
  // document order, as the document numbers them.
  std::optional<vell::Group> at(std::uint32_t group) const { return document.group(group); }

  vell::Document document;
  // Where the last attribute read was, so that reading in order costs the
  // same for each attribute.
  mutable std::uint32_t cursorGroup = VELL_NO_GROUP;
  mutable std::size_t cursorIndex = 0;
  mutable vell::AttributeRange::iterator cursor;
};

namespace vell::detail {

// Hands an opened document over to a C caller as `*document`, or reports why
// it did not open.
vell_code handOverDocument(Result<Document> opened, vell_document** document, vell_fault* fault);

}  // namespace vell::detail
