#include "text_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "bytes/simd.hpp"
#include "format/text_layout.hpp"

namespace vell::detail {

namespace {

// Texts up to this long are copied straight into the buffer as they are
// found; a longer one, rare, is measured first and written piece by piece.
constexpr std::size_t kInPlaceText = 1024;
// The most one text copied in place can take: the 16 bytes at a time that
// the copy stores may pass its end, and each line feed becomes two bytes.
constexpr std::size_t kInPlaceRoom = 2 * kInPlaceText + 32;
constexpr std::size_t kShortIndent = 64;
// The rest of a line besides its indentation and texts (keyword, separators,
// ends), and what short indentation stores past its end.
constexpr std::size_t kLineFrame = 32 + kShortIndent;

// Short indentation is stored whole, 64 spaces at once, and the next piece
// overwrites what runs past its end.
char* putSpaces(char* out, std::size_t count) {
  if (count > kShortIndent) {
    std::memset(out, ' ', count);
  } else {
    std::memset(out, ' ', kShortIndent);
  }
  return out + count;
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A text with a line feed in it, from `text` to its zero byte or `end`:
// each line feed becomes CR LF. Null when it is longer than kInPlaceText.
char* putWithLineFeeds(char* out, const char* text, const char* end) {
  for (const char* p = text; p != end && *p != '\0'; ++p) {
    if (p - text == std::ptrdiff_t(kInPlaceText)) return nullptr;
    if (*p == '\n') *out++ = '\r';
    *out++ = *p;
  }
  return out;
}

// The same through the buffer's piecewise calls, for any length.
void writeText(OutputBuffer& out, std::string_view text) {
  while (!text.empty()) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    if (lineFeed == nullptr) {
      out.write(text);
      return;
    }
    const auto before = std::size_t(lineFeed - text.data());
    out.write(text.substr(0, before));
    out.write(kLineEnd);
    text.remove_prefix(before + 1);
  }
}

// Copies the strings that offsets name into the buffer in the same pass
// that finds their ends: 16 bytes at a time, each block stored whole and
// checked for the zero byte and for line feeds. `put` needs kInPlaceRoom
// bytes at `out` and gives the end of the copy, or null for a text longer
// than kInPlaceText.
class StringCopier {
 public:
  explicit StringCopier(const BinaryFile& file)
      : bytes_(file.file.data()),
        poolStart_(file.poolStart),
        poolSize_(std::uint32_t(file.file.size() - file.poolStart)),
        lastBlock_(file.file.size() >= 16 ? file.file.size() - 16 : 0),
        end_(file.file.data() + file.file.size()) {}

  char* put(char* out, std::uint32_t offset) const {
    // Inside the pool, and the pool's start or right after a zero byte.
    if (offset - poolStart_ >= poolSize_) return out;
    if (bytes_[offset - 1] != '\0' && offset != poolStart_) return out;
#if VELL_SSE2
    // Most strings end inside their first block.
    if (offset <= lastBlock_) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + offset));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
      const auto zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
      const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
      // The bits of the bytes before the first zero byte.
      const unsigned before = (zeros - 1) & ~zeros;
      if (zeros != 0 && (feeds & before) == 0) return out + std::countr_zero(zeros);
    }
#endif
    return putFrom(out, bytes_ + offset);
  }

 private:
  char* putFrom(char* out, const char* text) const {
    const char* p = text;
#if VELL_SSE2
    for (char* at = out; p <= bytes_ + lastBlock_; p += 16, at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), block);
      const auto zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
      const auto feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
      const unsigned before = (zeros - 1) & ~zeros;
      if ((feeds & before) != 0) return putWithLineFeeds(out, text, end_);
      if (zeros != 0) return at + std::countr_zero(zeros);
      if (p - text >= std::ptrdiff_t(kInPlaceText)) return nullptr;
    }
#endif
    // The last bytes of the file, or every byte without 16-byte blocks. The
    // file was checked to end with a zero byte, but where its bytes changed
    // since, the text ends with the file.
    const auto* zero = static_cast<const char*>(std::memchr(p, 0, std::size_t(end_ - p)));
    const std::size_t length = std::size_t((zero != nullptr ? zero : end_) - text);
    if (length > kInPlaceText) return nullptr;
    if (std::memchr(text, '\n', length) != nullptr) return putWithLineFeeds(out, text, end_);
    std::memcpy(out, text, length);
    return out + length;
  }

  const char* bytes_;
  std::uint32_t poolStart_;
  std::uint32_t poolSize_;
  std::size_t lastBlock_;  // the last offset a 16-byte block can be read from
  const char* end_;        // the end of the file
};

class Writer final : public GroupVisitor {
 public:
  Writer(const BinaryFile& file, OutputBuffer& out) : file_(file), strings_(file), out_(out) {}

  void group(const WalkedGroup& group, std::size_t depth) override {
    if (out_.failed()) return;
    const std::size_t indent = kIndentPerLevel * depth;
    if (!openingInPlace(group.nameOffset, depth, indent)) opening(group.nameOffset, depth, indent);
    if (group.attributeCount == 0) return;
    forEachPair(file_, group, [&](std::uint32_t key, std::uint32_t value) {
      if (!attributeInPlace(key, value, indent)) attribute(key, value, indent);
    });
  }

  // The closing line, and after a child's the empty line that follows it.
  void closed(std::uint32_t, std::size_t depth, std::uint32_t, bool) override {
    const std::size_t indent = kIndentPerLevel * depth;
    if (char* at = out_.room(indent + kLineFrame)) {
      at = put(put(putSpaces(at, indent), kClosing), kLineEnd);
      out_.advance(depth != 0 ? put(at, kLineEnd) : at);
    } else {
      out_.writeRepeated(' ', indent);
      out_.write(kClosing);
      out_.write(kLineEnd);
      if (depth != 0) out_.write(kLineEnd);
    }
  }

 private:
  // A line is formatted straight into the buffer when its texts are short;
  // false when one is not, and the line is then written by the calls below.
  bool openingInPlace(std::uint32_t name, std::size_t depth, std::size_t indent) {
    char* at = out_.room(indent + kInPlaceRoom + kLineFrame);
    if (at == nullptr) return false;
    if (depth == 0) at = put(put(at, kKeyword), kKeywordGap);
    at = strings_.put(putSpaces(at, indent), name);
    if (at == nullptr) return false;
    out_.advance(put(put(at, kOpeningEnd), kLineEnd));
    return true;
  }

  bool attributeInPlace(std::uint32_t key, std::uint32_t value, std::size_t indent) {
    char* at = out_.room(indent + 2 * kInPlaceRoom + kLineFrame);
    if (at == nullptr) return false;
    at = strings_.put(putSpaces(at, indent), key);
    if (at == nullptr) return false;
    at = strings_.put(put(at, kAttributeSeparator), value);
    if (at == nullptr) return false;
    out_.advance(put(put(at, kAttributeEnd), kLineEnd));
    return true;
  }

  // Lines too long for the buffer (deep indentation, huge texts), piece by piece.
  void opening(std::uint32_t name, std::size_t depth, std::size_t indent) {
    if (depth == 0) {
      out_.write(kKeyword);
      out_.write(kKeywordGap);
    }
    out_.writeRepeated(' ', indent);
    writeText(out_, file_.stringAt(name));
    out_.write(kOpeningEnd);
    out_.write(kLineEnd);
  }

  void attribute(std::uint32_t key, std::uint32_t value, std::size_t indent) {
    out_.writeRepeated(' ', indent);
    writeText(out_, file_.stringAt(key));
    out_.write(kAttributeSeparator);
    writeText(out_, file_.stringAt(value));
    out_.write(kAttributeEnd);
    out_.write(kLineEnd);
  }

  const BinaryFile& file_;
  const StringCopier strings_;
  OutputBuffer& out_;
};

// Adds up the bytes each line takes, as the writer lays it out.
class Sizer final : public GroupVisitor {
 public:
  explicit Sizer(const BinaryFile& file) : file_(file) {}

  void group(const WalkedGroup& group, std::size_t depth) override {
    const std::uint64_t indent = kIndentPerLevel * std::uint64_t(depth);
    if (depth == 0) size += kKeyword.size() + kKeywordGap.size();
    size += indent + written(group.nameOffset) + kOpeningEnd.size() + kLineEnd.size();
    forEachPair(file_, group, [&](std::uint32_t key, std::uint32_t value) {
      size += indent + written(key) + kAttributeSeparator.size() + written(value) +
              kAttributeEnd.size() + kLineEnd.size();
    });
  }
  void closed(std::uint32_t, std::size_t depth, std::uint32_t, bool) override {
    size += kIndentPerLevel * std::uint64_t(depth) + kClosing.size() + kLineEnd.size() +
            (depth != 0 ? kLineEnd.size() : 0);
  }

  std::uint64_t size = 0;

 private:
  // A text as written: every line feed in it becomes two bytes.
  std::uint64_t written(std::uint32_t offset) const {
    const std::string_view text = file_.stringAt(offset);
    return text.size() + std::uint64_t(std::count(text.begin(), text.end(), '\n'));
  }

  const BinaryFile& file_;
};

}  // namespace

std::optional<Fault> writeTextSource(const BinaryFile& file, OutputBuffer& out) {
  Writer writer(file, out);
  return walkBinaryFile(file, writer);
}

std::optional<Fault> writeTextSourceTo(const BinaryFile& file, ByteSink& sink) {
  OutputBuffer out(sink);
  // The file's fault comes before a failed write, as when it is found first.
  if (std::optional<Fault> fault = writeTextSource(file, out)) return fault;
  if (!out.finish()) return sink.writeFault();
  return std::nullopt;
}

std::unique_ptr<GroupVisitor> textWriter(const BinaryFile& file, OutputBuffer& out) {
  return std::make_unique<Writer>(file, out);
}

std::optional<Fault> measureTextSource(const BinaryFile& file, std::uint64_t& size) {
  Sizer sizer(file);
  std::optional<Fault> fault = walkBinaryFile(file, sizer);
  size = sizer.size;
  return fault;
}

}  // namespace vell::detail
