#include "text_store.hpp"

#include <cstring>

namespace vell {

namespace {
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// Longer strings get a block to themselves, so no block is mostly waste.
constexpr std::size_t kOwnBlockFrom = kBlockBytes / 4;
}  // namespace

std::string_view TextStore::keep(std::string_view text) {
  const std::size_t found = index_.find(strings_, text);
  if (found != StringIndex::npos) return strings_[found];
  strings_.push_back(copyIn(text));
  index_.addLast(strings_);
  count_ = strings_.size();
  return strings_.back();
}

void TextStore::forgetIndex() {
  std::vector<std::string_view>().swap(strings_);
  index_ = StringIndex();
}

std::string_view TextStore::copyIn(std::string_view text) {
  const std::uint32_t id = std::uint32_t(strings_.size());
  const std::size_t bytes = sizeof id + text.size();
  char* into;
  if (bytes >= kOwnBlockFrom) {
    blocks_.emplace_back(new char[bytes]);
    into = blocks_.back().get();
  } else {
    if (room_ < bytes) {
      blocks_.emplace_back(new char[kBlockBytes]);
      next_ = blocks_.back().get();
      room_ = kBlockBytes;
    }
    into = next_;
    next_ += bytes;
    room_ -= bytes;
  }
  std::memcpy(into, &id, sizeof id);
  if (!text.empty()) std::memcpy(into + sizeof id, text.data(), text.size());
  return {into + sizeof id, text.size()};
}

}  // namespace vell
