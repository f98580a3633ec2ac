#include "shared/text_mode.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vell
