// vell::detect: the one verdict on what bytes are, from their first bytes.
#include <algorithm>
#include <cstring>

#include "format/layout.hpp"
#include "vell/reading.hpp"

namespace vell {

namespace {

// The first line as the text reader takes it: a brace after its first byte,
// with no zero byte before it (a text never holds one there; a binary
// file's header and first words almost always do).
bool startsLikeTextSource(std::string_view bytes) {
  constexpr std::size_t kLongestFirstLine = 4096;
  const std::string_view start = bytes.substr(0, kLongestFirstLine);
  const std::string_view line = start.substr(0, start.find('\n'));
  const std::size_t brace = line.find('{');
  return brace != std::string_view::npos && brace > 0 &&
         line.substr(0, brace).find('\0') == std::string_view::npos;
}

}  // namespace

Form detect(std::string_view bytes) noexcept {
  if (bytes.empty()) return Form::empty;
  char header[detail::kHeaderSize];
  detail::storeHeader(header);
  const std::size_t compared = std::min<std::size_t>(bytes.size(), detail::kHeaderSize);
  // The header, or a piece of it: a binary file cut short.
  if (std::memcmp(bytes.data(), header, compared) == 0) return Form::binary;
  if (startsLikeTextSource(bytes)) return Form::text;
  // A binary file whose header was changed still has zero bytes in its
  // first words.
  const std::string_view head = bytes.substr(0, detail::kSmallestFileSize);
  if (head.find('\0') != std::string_view::npos) return Form::binary;
  return Form::text;
}

}  // namespace vell
