#include "shared/text_mode.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vell {
namespace {

std::string translate(std::string bytes) {
  bytes.resize(applyTextModeOnRead(bytes.data(), bytes.size()));
  return bytes;
}

TEST(TextMode, DropsEveryCarriageReturnAndEndsAtTheEndByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb\n"},
      {"na\rme\r\r", "name"},
      {"\r\r\r", ""},
      {"keep\x1A" "dropped\r\n", "keep"},
      {"\x1A", ""},
      {std::string("with\0zero\r", 10), std::string("with\0zero", 9)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(translate(in), out);
}

// Byte by byte, the plain way.
std::string reference(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c != '\r') out += c;
  }
  return out;
}

TEST(TextMode, LongTextsMatchTheByteByByteReading) {
  // Carriage returns alone, in runs, at every position of a 16-byte block and
  // at the very end; end bytes early, late and missing; lengths around
  // multiples of 16.
  std::minstd_rand random(11);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = std::size_t(random() % 300);
    const unsigned crEvery = 1 + unsigned(random() % 20);
    const bool withEnd = random() % 4 == 0;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned pick = unsigned(random() % (crEvery * 4));
      text += pick == 0 ? '\r' : pick == 1 && withEnd ? char(0x1A) : char('a' + i % 26);
    }
    ASSERT_EQ(translate(text), reference(text)) << "round " << round;
  }
  const std::string crlfLines = [] {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "   key" + std::to_string(i) + " = value ;\r\n";
    return lines;
  }();
  EXPECT_EQ(translate(crlfLines), reference(crlfLines));
  EXPECT_EQ(translate(crlfLines + '\x1A' + crlfLines), reference(crlfLines));
}

}  // namespace
}  // namespace vell
