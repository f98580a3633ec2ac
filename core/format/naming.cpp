/*
 * Adds, drops and tests the letter that ends a compiled file's name: "a.xml" becomes "a.xmlb".
 */
#include "vell/naming.hpp"

namespace vell {

namespace {
constexpr char kCompiledMark = 'b';
}  // namespace

std::string compiledName(std::string_view input) {
  std::string name(input);
  name += kCompiledMark;
  return name;
}

std::string decompiledName(std::string_view input) {
  // Cuts the last character whatever it is; an empty name stays empty.
  return std::string(input.substr(0, input.empty() ? 0 : input.size() - 1));
}

bool hasCompiledMark(std::string_view fileName) noexcept {
  return fileName.size() > 1 && fileName.back() == kCompiledMark;
}

}  // namespace vell
