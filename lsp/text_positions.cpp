#include "text_positions.hpp"

namespace vell::lsp {

namespace {

// The length of the UTF-8 sequence that starts at `at`, and the UTF-16
// units it takes; a byte that starts no sound sequence is one byte, one unit.
std::size_t sequenceAt(std::string_view text, std::size_t at, std::uint64_t& units) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2) {
    length = 2;
  }
  if (length > 1) {
    if (at + length > text.size()) length = 1;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
  }
  units = length == 4 ? 2 : 1;
  return length;
}

}  // namespace

TextLines::TextLines(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    starts_.push_back(at + 1);
  }
}

std::string_view TextLines::line(std::string_view text, std::size_t index) const {
  if (index >= starts_.size()) return {};
  const std::size_t begin = starts_[index];
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text.size();
  if (begin > text.size() || end < begin) return {};
  return text.substr(begin, end - begin);
}

std::size_t TextLines::offset(std::string_view text, Position position, PositionUnits units) const {
  if (position.line >= starts_.size()) return text.size();
  const std::string_view content = line(text, std::size_t(position.line));
  return starts_[std::size_t(position.line)] + bytesFor(content, position.character, units);
}

std::uint64_t unitsIn(std::string_view line, std::size_t bytes, PositionUnits units) {
  if (bytes > line.size()) bytes = line.size();
  if (units == PositionUnits::utf8) return bytes;
  std::uint64_t count = 0;
  for (std::size_t at = 0; at < bytes;) {
    std::uint64_t take = 0;
    at += sequenceAt(line, at, take);
    count += take;
  }
  return count;
}

std::size_t bytesFor(std::string_view line, std::uint64_t units, PositionUnits positionUnits) {
  if (positionUnits == PositionUnits::utf8) return units < line.size() ? std::size_t(units) : line.size();
  std::size_t at = 0;
  std::uint64_t count = 0;
  while (at < line.size() && count < units) {
    std::uint64_t take = 0;
    const std::size_t length = sequenceAt(line, at, take);
    // A position inside a surrogate pair stands before the character.
    if (count + take > units) break;
    at += length;
    count += take;
  }
  return at;
}

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace vell::lsp
