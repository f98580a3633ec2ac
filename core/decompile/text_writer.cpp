#include "text_writer.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "shared/prefetch.hpp"
#include "shared/unaligned.hpp"

// The wide way of copying texts uses 256-bit vector instructions with byte
// masks, chosen at run time on processors that have them; elsewhere only
// the portable way is built. Not on Windows: GCC there does not align the
// stack for 256-bit values it may spill.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(_WIN32)
#define VELL_WIDE_TEXT_COPY 1
#include <immintrin.h>
#define VELL_WIDE_TARGET __attribute__((target("avx512bw,avx512vl,bmi2")))
#else
#define VELL_WIDE_TEXT_COPY 0
#endif

namespace vell {

namespace {

constexpr std::size_t kIndentPerLevel = 3;

// Lines are formatted straight into the output buffer. Room is asked for the
// longest the line can become (every byte of a text a line feed, written as
// two) plus a slack: indentation and texts are stored in whole words and
// may run past their end, into bytes the next piece overwrites.

// Indentation up to this long is stored 16 spaces at a time.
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

// Copies `text`, which lies in memory that may end right after it, so every
// load stays inside it: whole words first, then the last 8 (or 4) bytes once
// more, overlapping. A text found to hold a line feed is copied again byte by
// byte. Needs room for 2 x size bytes at `out`; stores nothing past that.
char* putTextPortable(char* out, std::string_view text) {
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

struct PortableCopy {
  static constexpr std::size_t kSlack = 16;  // putSpaces
  static char* text(char* out, std::string_view text) { return putTextPortable(out, text); }
};

#if VELL_WIDE_TEXT_COPY
// Up to 32 bytes per step, the last step with a byte mask so that no byte
// past the text is loaded; any text of up to 32 bytes takes one step and no
// branch that depends on its length. Stores whole 32-byte steps.
struct WideCopy {
  static constexpr std::size_t kSlack = 32;
  VELL_WIDE_TARGET static char* text(char* out, std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    char* at = out;
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    while (n > 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      if (_mm256_cmpeq_epi8_mask(bytes, lineFeed) != 0) return putTextWithLineFeeds(out, text);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
      p += 32;
      at += 32;
      n -= 32;
    }
    const __mmask32 inside = _bzhi_u32(~0u, unsigned(n));
    const __m256i bytes = _mm256_maskz_loadu_epi8(inside, p);
    if (_mm256_mask_cmpeq_epi8_mask(inside, bytes, lineFeed) != 0) {
      return putTextWithLineFeeds(out, text);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
    return at + n;
  }
};
#endif

// Asks for a group's own bytes to be fetched into the cache.
inline void prefetchGroup(const Group* group) { prefetchBytes(group, sizeof(Group)); }

// The group's opening line and attribute lines. Each line that fits the
// buffer is formatted in place; longer ones (deep indentation, huge texts)
// go through the buffer's piecewise calls.
template <typename Copy>
void writeOpeningAndAttributes(OutputBuffer& out, const Group& group, std::size_t depth) {
  const std::size_t indent = kIndentPerLevel * depth;
  if (char* at = out.room(indent + 2 * group.name.size() + 4 + Copy::kSlack)) {
    at = putSpaces(at, indent);
    at = Copy::text(at, group.name);
    out.advance(putLiteral(at, " {\r\n"));
  } else {
    out.writeSpaces(indent);
    out.writeText(group.name);
    out.write(" {\r\n");
  }
  // The attribute count is the number of offset pairs; a text missing for one
  // is written empty.
  const std::size_t count = group.keyOffsets.size();
  const std::size_t keyCount = group.keys.size();
  const std::size_t valueCount = group.values.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = i < keyCount ? group.keys[i] : std::string_view{};
    const std::string_view value = i < valueCount ? group.values[i] : std::string_view{};
    if (char* at = out.room(indent + 2 * (key.size() + value.size()) + 7 + Copy::kSlack)) {
      at = putSpaces(at, indent);
      at = Copy::text(at, key);
      at = putLiteral(at, " = ");
      at = Copy::text(at, value);
      out.advance(putLiteral(at, " ;\r\n"));
    } else {
      out.writeSpaces(indent);
      out.writeText(key);
      out.write(" = ");
      out.writeText(value);
      out.write(" ;\r\n");
    }
  }
}

// The closing line, and after a child's the empty line that follows it.
template <typename Copy>
void writeClosing(OutputBuffer& out, std::size_t depth, bool isChild) {
  const std::size_t indent = kIndentPerLevel * depth;
  if (char* at = out.room(indent + 5 + Copy::kSlack)) {
    at = putLiteral(putSpaces(at, indent), "}\r\n");
    out.advance(isChild ? putLiteral(at, "\r\n") : at);
  } else {
    out.writeSpaces(indent);
    out.write(isChild ? "}\r\n\r\n" : "}\r\n");
  }
}

template <typename Copy>
void writeTree(OutputBuffer& out, const Group& group, std::size_t depth) {
  struct Frame {
    const Group* group;
    std::size_t nextChild;
  };
  // The depth of a frame is `depth` plus its distance from the bottom.
  std::vector<Frame> stack{{&group, 0}};
  writeOpeningAndAttributes<Copy>(out, group, depth);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::size_t level = depth + stack.size() - 1;
    if (top.nextChild < top.group->children.size()) {
      const Group& child = top.group->children[top.nextChild++];
      // The groups written next: this one's first child and its next
      // sibling, which lie elsewhere in memory.
      if (!child.children.empty()) prefetchGroup(child.children.data());
      if (top.nextChild < top.group->children.size()) prefetchGroup(&child + 1);
      writeOpeningAndAttributes<Copy>(out, child, level + 1);
      stack.push_back({&child, 0});
      continue;
    }
    stack.pop_back();
    // Every child's closing line is followed by an empty line.
    writeClosing<Copy>(out, level, !stack.empty());
  }
}

#if VELL_WIDE_TEXT_COPY
// The whole walk is compiled for the wide instructions, so that the copies
// are inlined into it.
VELL_WIDE_TARGET __attribute__((flatten)) void writeTreeWide(OutputBuffer& out, const Group& group,
                                                              std::size_t depth) {
  writeTree<WideCopy>(out, group, depth);
}
#endif

}  // namespace

bool wideTextCopyAvailable() {
#if VELL_WIDE_TEXT_COPY
  static const bool available = __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("bmi2");
  return available;
#else
  return false;
#endif
}

void writeTextSource(OutputBuffer& out, const Group& root) {
  out.write("XMLB ");
  writeGroupText(out, root, 0);
}

void writeGroupText(OutputBuffer& out, const Group& group, std::size_t depth) {
  writeGroupText(out, group, depth, wideTextCopyAvailable());
}

void writeGroupText(OutputBuffer& out, const Group& group, std::size_t depth, bool wide) {
#if VELL_WIDE_TEXT_COPY
  if (wide && wideTextCopyAvailable()) return writeTreeWide(out, group, depth);
#else
  (void)wide;
#endif
  writeTree<PortableCopy>(out, group, depth);
}

}  // namespace vell
