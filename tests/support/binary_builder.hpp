#pragma once
// Builds binary files word by word for tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vell::testing {

class BinaryBuilder {
 public:
  BinaryBuilder& words(std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) {
      for (int shift = 0; shift < 32; shift += 8) bytes_ += char((v >> shift) & 0xFF);
    }
    return *this;
  }
  BinaryBuilder& header() { return words({0x11B1, 1}); }
  // A zero-terminated pool string.
  BinaryBuilder& text(std::string_view s) {
    bytes_ += s;
    bytes_ += '\0';
    return *this;
  }
  // Several pool strings in order.
  BinaryBuilder& texts(std::initializer_list<std::string_view> strings) {
    for (std::string_view s : strings) text(s);
    return *this;
  }
  BinaryBuilder& raw(std::string_view s) {
    bytes_ += s;
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A root and `groups` - 1 children without attributes, all named by the
// pool's first string, which the caller appends; the last child claims
// `lastCount` attribute pairs.
inline BinaryBuilder rootWithChildren(std::uint32_t groups, std::uint32_t lastCount) {
  BinaryBuilder builder;
  builder.header();
  const std::uint32_t poolStart = 8 + 16 * groups;
  builder.words({poolStart, kNone, 24, 0});
  for (std::uint32_t i = 1; i < groups; ++i) {
    const std::uint32_t at = 8 + 16 * i;
    const bool last = i + 1 == groups;
    builder.words({poolStart, last ? kNone : at + 16, kNone, last ? lastCount : 0u});
  }
  return builder;
}

// A root over five records: pairs in the first, none in the second, a count
// with the top bit set in the third, two pairs in the fourth, one in the last.
// Then one child after all of them. 154 bytes.
inline std::string rootOverFiveRecords() {
  return BinaryBuilder()
      .header()
      .words({144, kNone, kNone, 1, 146, 148})
      .words({144, kNone, kNone, 0})
      .words({144, kNone, kNone, 0x80000000u})
      .words({144, kNone, 120, 2, 148, 146, 146, 146})
      .words({150, kNone, kNone, 1, 148, 148})
      .words({152, kNone, kNone, 1, 146, 150})
      .texts({"r", "a", "b", "c", "d"})
      .bytes();
}

// Fifty thousand good records, then one whose pair runs into the pool: the
// text of the good ones fills an output buffer several times over before the
// damage is found.
inline std::string overrunBehindManyRecords() {
  return rootWithChildren(50000, 1).text(std::string(100, 'n')).bytes();
}

// A small configuration as a binary file: a root cfg (mode = fast) with two
// children named item; the first (id = 1) has children sub and sub (id = 2),
// the second has mode = slow. 155 bytes.
inline std::string cfgExampleBinary() {
  return BinaryBuilder()
      .header()
      .words({0x78, kNone, 0x20, 1, 0x7C, 0x81})
      .words({0x86, 0x60, 0x38, 1, 0x8B, 0x8E})
      .words({0x90, 0x48, kNone, 0})
      .words({0x90, kNone, kNone, 1, 0x8B, 0x94})
      .words({0x86, kNone, kNone, 1, 0x7C, 0x96})
      .texts({"cfg", "mode", "fast", "item", "id", "1", "sub", "2", "slow"})
      .bytes();
}

// The same tree as the text writer writes it.
inline const char* const kCfgExampleText =
    "XMLB cfg {\r\n"
    "mode = fast ;\r\n"
    "   item {\r\n"
    "   id = 1 ;\r\n"
    "      sub {\r\n"
    "      }\r\n"
    "\r\n"
    "      sub {\r\n"
    "      id = 2 ;\r\n"
    "      }\r\n"
    "\r\n"
    "   }\r\n"
    "\r\n"
    "   item {\r\n"
    "   mode = slow ;\r\n"
    "   }\r\n"
    "\r\n"
    "}\r\n";

// Small trees in both forms, byte for byte: the binary file the compiler
// writes and the text the decompiler writes. Each form converts into the
// other.
struct Example {
  const char* what;
  std::string binary;
  std::string text;
};

inline std::vector<Example> examples() {
  return {
      {"configuration with shared strings", cfgExampleBinary(), kCfgExampleText},
      {"one child with an attribute of two words",
       BinaryBuilder()
           .header()
           .words({56, kNone, 32, 1, 63, 68})
           .words({71, kNone, kNone, 1, 76, 82})
           .texts({"config", "size", "10", "item", "label", "two words"})
           .bytes(),
       "XMLB config {\r\nsize = 10 ;\r\n   item {\r\n   label = two words ;\r\n   }\r\n\r\n}\r\n"},
      {"a child with a child, then a sibling",
       BinaryBuilder()
           .header()
           .words({0x48, kNone, 0x18, 0})
           .words({0x4A, 0x38, 0x28, 0})
           .words({0x4C, kNone, kNone, 0})
           .words({0x4E, kNone, kNone, 0})
           .texts({"a", "b", "c", "d"})
           .bytes(),
       "XMLB a {\r\n   b {\r\n      c {\r\n      }\r\n\r\n   }\r\n\r\n   d {\r\n   }\r\n\r\n}\r\n"},
      {"a lone root", BinaryBuilder().header().words({24, kNone, kNone, 0}).text("x").bytes(),
       "XMLB x {\r\n}\r\n"},
  };
}

}  // namespace vell::testing
