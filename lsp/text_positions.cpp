#include "text_positions.hpp"

#include <algorithm>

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
    // A broken sequence gives up its lead byte alone: E2 41 counts as two units, the 41 being read
    // again as a character.
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
  }
  // Four bytes encode a code point past U+FFFF, which UTF-16 writes as a surrogate pair.
  units = length == 4 ? 2 : 1;
  return length;
}

}  // namespace

TextLines::TextLines(std::string_view text) {
  // One past the size, so that a line starting at the very end, after a final feed, can get a
  // checkpoint too.
  feeds_ = seed(text, 0, text.size() + 1, 0, checkpoints_);
}

std::uint64_t TextLines::seed(std::string_view text, std::size_t from, std::size_t end,
                              std::uint64_t line, std::vector<Checkpoint>& into) {
  std::uint64_t feeds = 0;
  const std::string_view stretch = text.substr(0, std::min(end, text.size()));
  for (std::size_t at = stretch.find('\n', from); at != std::string_view::npos;
       at = stretch.find('\n', at + 1)) {
    ++feeds;
    if (feeds % kLinesBetweenCheckpoints == 0 && at + 1 < end) {
      into.push_back(Checkpoint{line + feeds, at + 1});
    }
  }
  return feeds;
}

std::size_t TextLines::startOf(std::string_view text, std::uint64_t index) const {
  if (index > feeds_) return std::string_view::npos;
  auto after =
      std::upper_bound(checkpoints_.begin(), checkpoints_.end(), index,
                       [](std::uint64_t line, const Checkpoint& c) { return line < c.line; });
  Checkpoint from = *(after - 1);
  if (recent_.line <= index && recent_.line >= from.line) from = recent_;
  std::size_t at = from.start;
  for (std::uint64_t line = from.line; line < index; ++line) at = text.find('\n', at) + 1;
  recent_ = Checkpoint{index, at};
  return at;
}

std::string_view TextLines::line(std::string_view text, std::size_t index) const {
  const std::size_t begin = startOf(text, index);
  if (begin == std::string_view::npos || begin > text.size()) return {};
  const std::size_t feed = text.find('\n', begin);
  return text.substr(begin, (feed == std::string_view::npos ? text.size() : feed) - begin);
}

std::size_t TextLines::offset(std::string_view text, Position position, PositionUnits units) const {
  // Past the last line, line() returns a view with no data pointer to subtract from.
  if (position.line > feeds_) return text.size();
  const std::string_view content = withoutCarriageReturn(line(text, std::size_t(position.line)));
  return std::size_t(content.data() - text.data()) + bytesFor(content, position.character, units);
}

void TextLines::replaced(std::string_view text, std::size_t begin, std::size_t removed,
                         std::uint64_t removedFeeds, std::size_t inserted) {
  // It may lie beyond the edit, where its line or byte is no longer right.
  recent_ = Checkpoint{0, 0};
  const std::string_view added = text.substr(begin, inserted);
  const auto addedFeeds = std::uint64_t(std::count(added.begin(), added.end(), '\n'));
  feeds_ = feeds_ - removedFeeds + addedFeeds;
  const auto byStart = [](std::size_t start, const Checkpoint& c) { return start < c.start; };
  // Line starts inside the replaced bytes are gone; those after it move.
  const auto first = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), begin, byStart);
  // With begin 100 and 50 bytes removed, a line start at 100 stays, one at 150 goes because its
  // feed at 149 did, and one at 151 moves.
  const auto moved = std::upper_bound(first, checkpoints_.end(), begin + removed, byStart);
  for (auto c = moved; c != checkpoints_.end(); ++c) {
    c->start = c->start - removed + inserted;
    c->line = c->line - removedFeeds + addedFeeds;
  }
  const auto gap = std::size_t(first - checkpoints_.begin());
  checkpoints_.erase(first, moved);
  // The stretch around the edit gets checkpoints again once it holds too many lines.
  const Checkpoint before = checkpoints_[gap - 1];
  const bool last = gap == checkpoints_.size();
  const std::uint64_t lines = (last ? feeds_ : checkpoints_[gap].line) - before.line;
  if (lines <= 2 * kLinesBetweenCheckpoints) return;
  std::vector<Checkpoint> fresh;
  // Inserting 300 feeds into a stretch of 64 lines gives 364, so new entries come 64, 128, 192,
  // 256 and 320 lines after `before`. The end is exclusive, so the next checkpoint is not added
  // twice.
  seed(text, before.start, last ? text.size() + 1 : checkpoints_[gap].start, before.line, fresh);
  checkpoints_.insert(checkpoints_.begin() + std::ptrdiff_t(gap), fresh.begin(), fresh.end());
}

std::uint64_t unitsIn(std::string_view line, std::size_t bytes, PositionUnits units) {
  if (bytes > line.size()) bytes = line.size();
  if (units == PositionUnits::utf8) return bytes;
  std::uint64_t count = 0;
  // An offset inside a character counts all its units, where bytesFor() stops before it.
  for (std::size_t at = 0; at < bytes;) {
    std::uint64_t take = 0;
    at += sequenceAt(line, at, take);
    count += take;
  }
  return count;
}

std::size_t bytesFor(std::string_view line, std::uint64_t units, PositionUnits positionUnits) {
  if (positionUnits == PositionUnits::utf8)
    return units < line.size() ? std::size_t(units) : line.size();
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
  // At most one carriage return is dropped, and the view still starts at the same byte, which
  // offset() relies on.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace vell::lsp
