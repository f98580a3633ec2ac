#include <utility>

#include "file_bytes_reading.hpp"
#include "vell/files.hpp"

namespace vell {

FileBytes::FileBytes(FileBytes&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)),
      buffer_(std::move(other.buffer_)),
      view_(std::exchange(other.view_, {})) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingSize_ = std::exchange(other.mappingSize_, 0);
    guardSlot_ = std::exchange(other.guardSlot_, -1);
    buffer_ = std::move(other.buffer_);
    view_ = std::exchange(other.view_, {});
  }
  return *this;
}

FileBytes::~FileBytes() { release(); }

bool FileBytes::wasCut() const { return guardSlot_ >= 0 && platform::mappingWasCut(guardSlot_); }

void FileBytes::release() noexcept {
  // No longer watched before the pages go, so that no other mapping made at
  // the same place is taken for this one.
  if (guardSlot_ >= 0) platform::unwatchMapping(guardSlot_);
  guardSlot_ = -1;
  if (mapping_ != nullptr) platform::unmapFile(mapping_, mappingSize_);
  mapping_ = nullptr;
  mappingSize_ = 0;
  buffer_.reset();
  view_ = {};
}

}  // namespace vell
