#pragma once
// Builds binary files word by word for tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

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

// The binary of the layout's worked example: a root cfg (mode = fast) with two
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
      .text("cfg")
      .text("mode")
      .text("fast")
      .text("item")
      .text("id")
      .text("1")
      .text("sub")
      .text("2")
      .text("slow")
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

}  // namespace vell::testing
