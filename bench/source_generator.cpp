/*
 * Builds text sources from a seeded random sequence, appending straight to the caller's string
 * until a byte target is met. The tree generator first draws a fixed vocabulary, then a writer
 * picks from it recursively, section by section; the flat generator needs no vocabulary and takes
 * its values directly from the random bits. One random state runs through each whole call, so
 * adding, removing or reordering a draw changes all the text that follows it.
 */
#include "source_generator.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace vell::bench {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1; bound must not be 0, as it is the divisor.
  std::size_t below(std::size_t bound) { return std::size_t(next() % bound); }
  // Skewed towards small indices, as real configurations reuse a few words a lot.
  std::size_t skewed(std::size_t bound) {
    // The smaller of two draws favours low indices: with a bound of 300, index 0 comes up in 599
    // of 90000 cases and index 299 in just 1.
    std::size_t a = below(bound), b = below(bound);
    return a < b ? a : b;
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 48> kWords = {
    "server",  "client", "route",   "cache",  "pool",    "queue",   "worker",  "limit",
    "timeout", "retry",  "backend", "proxy",  "user",    "group",   "access",  "log",
    "level",   "path",   "port",    "host",   "name",    "mode",    "size",    "count",
    "buffer",  "stream", "session", "token",  "policy",  "rule",    "filter",  "match",
    "target",  "source", "index",   "shard",  "replica", "node",    "region",  "zone",
    "metric",  "alert",  "channel", "format", "version", "feature", "default", "option"};

// Repeated entries act as weights: of 16, the underscore has 7, no separator 4, the dot 3 and the
// hyphen 2.
constexpr std::array<std::string_view, 16> kSeparators = {"_", ".", "",  "-", "_", "_", ".", "",
                                                          "_", "-", "_", "",  ".", "_", "_", ""};

struct Vocabulary {
  std::vector<std::string> groupNames;
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// The separator is drawn once, so a name uses the same one throughout, and it is drawn even for a
// single word. A count of 0 still gives one word.
std::string joinWords(Random& random, std::size_t count) {
  std::string text(kWords[random.below(kWords.size())]);
  std::string_view separator = kSeparators[random.below(kSeparators.size())];
  for (std::size_t i = 1; i < count; ++i) {
    text += separator;
    text += kWords[random.below(kWords.size())];
  }
  return text;
}

// Values of the kinds configurations hold: numbers, flags, paths, addresses,
// durations and short phrases with spaces in them.
std::string makeValue(Random& random) {
  switch (random.below(8)) {
    case 0: return std::to_string(random.below(100000));
    case 1: return random.below(2) ? "true" : "false";
    case 2: return "/var/lib/" + joinWords(random, 2) + "/" + joinWords(random, 1);
    case 3:
      return "10." + std::to_string(random.below(256)) + "." + std::to_string(random.below(256)) +
             "." + std::to_string(random.below(256)) + ":" +
             std::to_string(1024 + random.below(60000));
    case 4: return std::to_string(1 + random.below(900)) + (random.below(2) ? "ms" : "s");
    case 5: {
      std::string phrase(kWords[random.below(kWords.size())]);
      // Two to five words in all; the first is already in place, so the loop starts at 1.
      std::size_t words = 2 + random.below(4);
      for (std::size_t i = 1; i < words; ++i) {
        phrase += ' ';
        phrase += kWords[random.below(kWords.size())];
      }
      return phrase;
    }
    case 6: return joinWords(random, 1 + random.below(2));
    default: return "0x" + std::to_string(random.below(1u << 30));
  }
}

// Nothing removes duplicates, so a list can hold the same string more than once.
Vocabulary makeVocabulary(Random& random) {
  Vocabulary vocabulary;
  for (std::size_t i = 0; i < 300; ++i)
    vocabulary.groupNames.push_back(joinWords(random, 1 + random.below(2)));
  for (std::size_t i = 0; i < 1500; ++i)
    vocabulary.keys.push_back(joinWords(random, 1 + random.below(3)));
  for (std::size_t i = 0; i < 3000; ++i) vocabulary.values.push_back(makeValue(random));
  return vocabulary;
}

// Keeps references to the output, the random state and the vocabulary, so all three must outlive
// it.
class Writer {
 public:
  Writer(std::string& out, Random& random, const Vocabulary& vocabulary, bool distinct)
      : out_(out), random_(random), vocabulary_(vocabulary), distinct_(distinct) {}

  // One group with its subtree, as the text writer lays it out.
  void writeGroup(std::size_t depth, std::size_t maxDepth) {
    indent(depth);
    out_ += vocabulary_.groupNames[random_.skewed(vocabulary_.groupNames.size())];
    out_ += " {\r\n";
    writeAttributes(depth, 2 + random_.below(7));
    if (depth < maxDepth) {
      // The fan-out shrinks with depth: up to 4 children at depth 1, 3 at depth 2, 2 at depth 3. A
      // maxDepth above 6 could bring the bound to 0.
      std::size_t children = depth == 0 ? 0 : random_.below(6 - depth);
      for (std::size_t i = 0; i < children; ++i) writeChild(depth + 1, maxDepth);
    }
    indent(depth);
    out_ += "}\r\n";
  }

  void writeChild(std::size_t depth, std::size_t maxDepth) {
    writeGroup(depth, maxDepth);
    out_ += "\r\n";
  }

  void writeAttributes(std::size_t depth, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      indent(depth);
      out_ += vocabulary_.keys[random_.skewed(vocabulary_.keys.size())];
      // Keys and values share one counter that runs on across groups: the first key gets 0, its
      // value 1, the next key 2. The numbers use no random draws, so the choice of words is the
      // same with or without them.
      if (distinct_) out_ += std::to_string(counter_++);
      out_ += " = ";
      out_ += vocabulary_.values[random_.skewed(vocabulary_.values.size())];
      if (distinct_) out_ += std::to_string(counter_++);
      out_ += " ;\r\n";
    }
  }

 private:
  void indent(std::size_t depth) { out_.append(3 * depth, ' '); }

  std::string& out_;
  Random& random_;
  const Vocabulary& vocabulary_;
  bool distinct_;
  std::uint64_t counter_ = 0;
};

}  // namespace

void generateSource(std::string& out, std::uint64_t targetBytes, std::uint64_t seed,
                    bool distinct) {
  Random random(seed);
  const Vocabulary vocabulary = makeVocabulary(random);
  Writer writer(out, random, vocabulary, distinct);
  // The string may already hold text; only bytes added from here count towards the target.
  const std::size_t start = out.size();

  out += "XMLB configuration {\r\n";
  writer.writeAttributes(0, 4);
  // Top-level sections until the size is reached, each 3 to 5 levels deep
  // counting the root.
  while (out.size() - start + 3 < targetBytes) {
    // The size is tested only between sections, so the last one is finished even when it passes
    // the target. The 3 in the test is the length of the root's closing line.
    writer.writeChild(1, 2 + random.below(3));
  }
  out += "}\r\n";
}

void generateNearlyDistinct(std::string& out, std::uint64_t targetBytes, std::uint64_t seed) {
  constexpr char kHex[] = "0123456789abcdef";
  Random random(seed);
  const std::size_t start = out.size();
  out += "XMLB distinct {\r\n";
  // With a target of 500, the 17-byte header and three groups of 217 bytes are written, and the
  // closing line brings the total to 671.
  for (std::uint64_t group = 0; out.size() - start + 3 < targetBytes; ++group) {
    const std::string number = std::to_string(group);
    out += "   g" + number + " {\r\n";
    for (int n = 0; n < 8; ++n) {
      // The key's last character is a single digit, which holds only while n stays below 10; group
      // 12 with n = 3 gives k12_3.
      out += "   k" + number + "_" + char('0' + n) + " = ";
      std::uint64_t bits = random.next();
      // Digits come out lowest four bits first, so bits ending in hex 1a2 start the value with
      // 2a1. Eleven digits use 44 of the 64 bits.
      for (int digit = 0; digit < 11; ++digit, bits >>= 4) out += kHex[bits & 15];
      out += " ;\r\n";
    }
    out += "   }\r\n\r\n";
  }
  out += "}\r\n";
}

}  // namespace vell::bench
