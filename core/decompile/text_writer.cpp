#include "text_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "bytes/unaligned.hpp"

namespace vell::detail {

namespace {

constexpr std::size_t kIndentPerLevel = 3;

// Lines are formatted straight into the output buffer. Room is asked for the
// longest the line can become (every byte of a text a line feed, written as
// two) plus a slack: short indentation is stored 16 spaces at a time and may
// run past its end, into bytes the next piece overwrites.
constexpr std::size_t kSlack = 16;
constexpr std::size_t kShortIndent = 64;

constexpr char kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

char* putSpaces(char* out, std::size_t count) {
  if (count > kShortIndent) {
    std::memset(out, ' ', count);
  } else {
    for (std::size_t i = 0; i < count; i += 16) std::memcpy(out + i, kSpaces, 16);
  }
  return out + count;
}

template <std::size_t N>
char* putLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// True when one of the eight bytes of `word` is a line feed.
bool hasLineFeed(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t x = word ^ (kOnes * '\n');
  return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
}

// A text with a line feed in it: each one becomes CR LF.
char* putTextWithLineFeeds(char* out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') *out++ = '\r';
    *out++ = c;
  }
  return out;
}

// Copies `text` eight bytes at a time without loading past its end: whole
// words first, then the last 8 (or 4) bytes once more, overlapping. A text
// found to hold a line feed is copied again byte by byte. Needs room for
// 2 x size bytes at `out`; stores nothing past `out + size` otherwise.
char* putText(char* out, std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const std::uint64_t word = loadWord64(p + i);
      if (hasLineFeed(word)) return putTextWithLineFeeds(out, text);
      std::memcpy(out + i, &word, 8);
    }
    if (i != n) {
      const std::uint64_t word = loadWord64(p + n - 8);
      if (hasLineFeed(word)) return putTextWithLineFeeds(out, text);
      std::memcpy(out + n - 8, &word, 8);
    }
    return out + n;
  }
  if (n >= 4) {
    const std::uint32_t first = loadWord32(p);
    const std::uint32_t last = loadWord32(p + n - 4);
    if (hasLineFeed(std::uint64_t(first) | std::uint64_t(last) << 32)) {
      return putTextWithLineFeeds(out, text);
    }
    std::memcpy(out, &first, 4);
    std::memcpy(out + n - 4, &last, 4);
    return out + n;
  }
  if (n != 0) {
    // One to three bytes: the first, middle and last cover them all.
    const char a = p[0], b = p[n / 2], c = p[n - 1];
    if (a == '\n' || b == '\n' || c == '\n') return putTextWithLineFeeds(out, text);
    out[0] = a;
    out[n / 2] = b;
    out[n - 1] = c;
  }
  return out + n;
}

// The same through the buffer's piecewise calls, for lines longer than the
// buffer.
void writeText(OutputBuffer& out, std::string_view text) {
  while (!text.empty()) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    if (lineFeed == nullptr) {
      out.write(text);
      return;
    }
    const auto before = std::size_t(lineFeed - text.data());
    out.write(text.substr(0, before));
    out.write("\r\n");
    text.remove_prefix(before + 1);
  }
}

// The texts of recent offsets. A file names a small vocabulary many times
// over, and each lookup otherwise checks the offset and scans the pool for
// the string's end. Direct-mapped by offset; an entry is the offset and the
// length of its string. Offset 0 names no string, so the empty entries are
// right from the start.
class TextCache {
 public:
  explicit TextCache(const BinaryIndex& index) : index_(index) {}

  std::string_view at(std::uint32_t offset) {
    Entry& entry = entries_[(offset * 2654435761u) >> (32 - kBits)];
    if (entry.offset != offset) {
      const std::string_view text = index_.stringAt(offset);
      entry = {offset, text.empty() ? 0 : std::uint32_t(text.size()) + 1};
      return text;
    }
    return entry.lengthPlusOne != 0
               ? std::string_view(index_.file.data() + offset, entry.lengthPlusOne - 1)
               : std::string_view();
  }

 private:
  static constexpr unsigned kBits = 13;
  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t lengthPlusOne = 0;  // 0: no non-empty string lies at the offset
  };
  const BinaryIndex& index_;
  Entry entries_[std::size_t{1} << kBits];
};

class Writer {
 public:
  Writer(const BinaryIndex& index, OutputBuffer& out) : index_(index), texts_(index), out_(out) {}

  // The group's opening line ("XMLB " in front for the root) and its
  // attribute lines. Each line that fits the buffer is formatted in place;
  // longer ones (deep indentation, huge texts) go piece by piece.
  void openingAndAttributes(const IndexedGroup& group, std::size_t depth) {
    const std::size_t indent = kIndentPerLevel * depth;
    const std::string_view name = texts_.at(group.nameOffset);
    if (char* at = out_.room(indent + 2 * name.size() + 9 + kSlack)) {
      if (depth == 0) at = putLiteral(at, "XMLB ");
      at = putSpaces(at, indent);
      at = putText(at, name);
      out_.advance(putLiteral(at, " {\r\n"));
    } else {
      if (depth == 0) out_.write("XMLB ");
      out_.writeRepeated(' ', indent);
      writeText(out_, name);
      out_.write(" {\r\n");
    }
    if (group.attributeCount == 0) return;
    index_.forEachPair(group, [&](std::uint32_t keyOffset, std::uint32_t valueOffset) {
      const std::string_view key = texts_.at(keyOffset);
      const std::string_view value = texts_.at(valueOffset);
      if (char* at = out_.room(indent + 2 * (key.size() + value.size()) + 7 + kSlack)) {
        at = putSpaces(at, indent);
        at = putText(at, key);
        at = putLiteral(at, " = ");
        at = putText(at, value);
        out_.advance(putLiteral(at, " ;\r\n"));
      } else {
        out_.writeRepeated(' ', indent);
        writeText(out_, key);
        out_.write(" = ");
        writeText(out_, value);
        out_.write(" ;\r\n");
      }
    });
  }

  // The closing line, and after a child's the empty line that follows it.
  void closing(std::size_t depth) {
    const std::size_t indent = kIndentPerLevel * depth;
    if (char* at = out_.room(indent + 5 + kSlack)) {
      at = putLiteral(putSpaces(at, indent), "}\r\n");
      out_.advance(depth != 0 ? putLiteral(at, "\r\n") : at);
    } else {
      out_.writeRepeated(' ', indent);
      out_.write(depth != 0 ? "}\r\n\r\n" : "}\r\n");
    }
  }

 private:
  const BinaryIndex& index_;
  TextCache texts_;
  OutputBuffer& out_;
};

}  // namespace

bool writeTextSource(const BinaryIndex& index, OutputBuffer& out) {
  const std::vector<IndexedGroup>& groups = index.groups;
  Writer writer(index, out);
  // The groups lie in document order, so one pass writes every opening line
  // in turn. `open` holds where the subtree of each group on the way down
  // ends; a group is closed once the next group to write lies past its end.
  std::vector<std::uint32_t> open;
  for (std::size_t id = 0; id < groups.size(); ++id) {
    while (!open.empty() && open.back() <= id) {
      open.pop_back();
      writer.closing(open.size());
    }
    if (out.failed()) return false;
    writer.openingAndAttributes(groups[id], open.size());
    open.push_back(groups[id].end);
  }
  while (!open.empty() && !out.failed()) {
    open.pop_back();
    writer.closing(open.size());
  }
  return !out.failed();
}

std::uint64_t textSourceSize(const BinaryIndex& index) {
  TextCache texts(index);
  // Each text as written: every line feed in it becomes two bytes.
  auto written = [&](std::uint32_t offset) {
    const std::string_view text = texts.at(offset);
    return text.size() + std::uint64_t(std::count(text.begin(), text.end(), '\n'));
  };
  std::uint64_t size = 5;  // "XMLB "
  std::vector<std::uint32_t> open;
  for (std::size_t id = 0; id < index.groups.size(); ++id) {
    const IndexedGroup& group = index.groups[id];
    while (!open.empty() && open.back() <= id) open.pop_back();
    const std::uint64_t indent = kIndentPerLevel * std::uint64_t(open.size());
    // The opening line, and the closing line with the empty line after a child's.
    size += indent + written(group.nameOffset) + 4 + indent + 3 + (open.empty() ? 0 : 2);
    index.forEachPair(group, [&](std::uint32_t keyOffset, std::uint32_t valueOffset) {
      size += indent + written(keyOffset) + 3 + written(valueOffset) + 4;
    });
    open.push_back(group.end);
  }
  return size;
}

}  // namespace vell::detail
