// Fuzz target: a document whose bytes change after it opened, as a caller's
// buffer or a shared mapping may. The input is a binary file; once it opens
// (read leniently, so that more inputs do), its bytes are changed in rounds
// of a few changes each, drawn from a generator seeded by the input, and
// after each round every group is read through the public accessors: every
// name, key and value lies inside the bytes, every attribute range gives as
// many pairs as it says, and paths lead back to their groups. The bytes are
// a buffer of their exact size, so that the address sanitizer catches a read
// past their end.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "checks.hpp"
#include "vell/document.hpp"

namespace {

using vell::fuzzing::require;

constexpr int kRounds = 4;
// path() and find() walk siblings: only so many groups are followed each
// round, so that a large input does not take quadratic time.
constexpr std::size_t kPathsPerRound = 64;

// SplitMix64: small, and the same on every platform.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::size_t(next() % bound); }

 private:
  std::uint64_t state_;
};

std::uint64_t seedOf(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
  for (const char byte : bytes) hash = (hash ^ std::uint8_t(byte)) * 0x100000001B3u;
  return hash;
}

void storeWord(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * i));
}

// One change of the kinds that once led reads astray.
void change(std::vector<char>& bytes, Draws& draws) {
  const std::size_t size = bytes.size();
  switch (draws.below(4)) {
    case 0:  // the last byte no longer zero: the last string loses its end
      bytes.back() = char(1 + draws.below(255));
      break;
    case 1: {  // every zero byte of a stretch gone
      const std::size_t from = draws.below(size);
      const std::size_t to = from + draws.below(size - from) + 1;
      for (std::size_t at = from; at < to; ++at) {
        if (bytes[at] == '\0') bytes[at] = 'z';
      }
      break;
    }
    case 2: {  // a word: a count grown or shrunk, an offset past the end or into a string
      if (size < 4) break;
      const std::uint32_t values[] = {0,
                                      1,
                                      0x7FFFFFFFu,
                                      0x80000000u,
                                      0xFFFFFFFFu,
                                      std::uint32_t(size),
                                      std::uint32_t(size - 1),
                                      std::uint32_t(draws.below(size)),
                                      std::uint32_t(draws.next())};
      storeWord(bytes, draws.below(size - 3) & ~std::size_t(3),
                values[draws.below(std::size(values))]);
      break;
    }
    default:  // any byte
      bytes[draws.below(size)] = char(draws.next());
      break;
  }
}

void readEveryGroup(const vell::Document& document, const std::vector<char>& bytes) {
  const auto inBytes = [&](std::string_view text) {
    return text.empty() ||
           (text.data() >= bytes.data() && text.data() + text.size() <= bytes.data() + bytes.size());
  };
  std::size_t paths = 0;
  for (const vell::Group group : document.groups()) {
    require(inBytes(group.name()), "a name outside the bytes");
    std::size_t pairs = 0;
    for (const vell::Attribute attribute : group.attributes()) {
      require(inBytes(attribute.key) && inBytes(attribute.value), "a text outside the bytes");
      ++pairs;
    }
    require(pairs == group.attributes().size(), "the attribute count differs from the pairs");
    if (paths++ < kPathsPerRound) {
      require(document.root().find(group.path()) == group, "a path that leads elsewhere");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> bytes(data, data + size);
  const vell::Result<vell::Document> document =
      vell::Document::open(std::string_view(bytes.data(), bytes.size()), vell::Reading::lenient);
  if (!document) return 0;
  Draws draws(seedOf(std::string_view(bytes.data(), bytes.size())));
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t changes = 1 + draws.below(4); changes-- > 0;) change(bytes, draws);
    readEveryGroup(*document, bytes);
  }
  return 0;
}
