#pragma once
// The text source a benchmark program is given, read whole, and its binary
// file, compiled once before anything is timed.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "vell/convert.hpp"

namespace vell::bench {

struct TextInput {
  std::string text;
  std::string binary;
};

// Nothing, having said why on standard error, when the file does not
// compile.
inline std::optional<TextInput> readTextInput(const char* path) {
  std::ifstream in(path, std::ios::binary);
  TextInput input{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, {}};
  Result<std::string> binary = compile(input.text);
  if (!binary) {
    std::fprintf(stderr, "%s: %s\n", path, binary.fault().message().c_str());
    return std::nullopt;
  }
  input.binary = std::move(*binary);
  return input;
}

}  // namespace vell::bench
