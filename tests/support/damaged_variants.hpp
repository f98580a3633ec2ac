#pragma once
// Damaged copies of a sound binary file, as a cut copy or a slip of a byte
// leaves them: cut after each zero byte and at each record's start, and
// each byte of the header and the records changed by a few bit patterns.
// The same table runs through the library and through `vell`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vell::testing {

inline std::vector<std::string> damagedVariants(const std::string& sound) {
  const auto wordAt = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(sound[at])) | std::uint32_t(std::uint8_t(sound[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(sound[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(sound[at + 3])) << 24;
  };
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < sound.size(); ++i) {
    if (sound[i] == '\0') out.push_back(sound.substr(0, i + 1));
  }
  const std::uint32_t poolStart = wordAt(8);
  for (std::size_t record = 8; record < poolStart; record += 16 + 8 * std::size_t(wordAt(record + 12))) {
    out.push_back(sound.substr(0, record));
  }
  for (std::size_t i = 0; i < poolStart; ++i) {
    for (const unsigned change : {0x01u, 0x80u, 0xFFu}) {
      std::string bytes = sound;
      bytes[i] = char(std::uint8_t(bytes[i]) ^ change);
      out.push_back(bytes);
    }
  }
  return out;
}

}  // namespace vell::testing
