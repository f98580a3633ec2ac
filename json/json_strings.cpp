// The two spellings of a string in the JSON mapping: UTF-8 checked the way
// JSON parsers check it, and Base64 for every other byte sequence.
#include <array>
#include <cstdint>

#include "json_stream.hpp"

namespace vell::json {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time: a character of the alphabet maps to its 6-bit value, and every other
// byte, "=" included, to -1.
constexpr std::array<std::int8_t, 256> decodingTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = std::int8_t(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kDecoding = decodingTable();

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // The second byte's range depends on the lead byte: this refuses overlong
    // forms, the surrogates and anything past U+10FFFF.
    std::size_t length;
    // Bounds for the second byte alone; later bytes take the full 80 to BF. E0 80 80 fails since
    // 80 is below A0 (overlong), and ED A0 80 fails since A0 is above 9F (the surrogate U+D800).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Must come before p[1] is read: a character cut off at the end of the text is refused without
    // reading past it.
    if (std::size_t(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

std::string toBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  for (; left >= 3; p += 3, left -= 3) {
    // Three bytes make 24 bits, cut into four 6-bit indexes from the top: "Man" is 4D616E, giving
    // 19, 22, 5, 46, so "TWFu".
    const std::uint32_t n = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    text += kAlphabet[n >> 18];
    text += kAlphabet[(n >> 12) & 63];
    text += kAlphabet[(n >> 6) & 63];
    text += kAlphabet[n & 63];
  }
  if (left != 0) {
    // Absent bytes count as zero bits, and "=" fills the group to four: "M" alone gives 19 and 16,
    // so "TQ==".
    const std::uint32_t n = std::uint32_t(p[0]) << 16 | (left == 2 ? std::uint32_t(p[1]) << 8 : 0);
    text += kAlphabet[n >> 18];
    text += kAlphabet[(n >> 12) & 63];
    text += left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> fromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Stops at two, so a third "=" from the end stays in the part decoded below and is refused
  // there.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const std::int8_t value = kDecoding[static_cast<unsigned char>(text[i])];
    if (value < 0) return std::nullopt;  // also a "=" before the end
    bits = bits << 6 | std::uint32_t(value);
    if (++count == 4) {
      bytes += char(bits >> 16);
      bytes += char(bits >> 8);
      bytes += char(bits);
      bits = 0;
      count = 0;
    }
  }
  // With the length a multiple of four and at most two "=" removed, count is 0, 2 or 3 here, never
  // 1. Two characters hold 12 bits, of which the low 4 are dropped: "TQ==" gives 1232, and 1232 >>
  // 4 is 77, "M". Three hold 18 and drop 2.
  if (count == 2) {
    bytes += char(bits >> 4);
  } else if (count == 3) {
    bytes += char(bits >> 10);
    bytes += char(bits >> 2);
  }
  return bytes;
}

}  // namespace vell::json
