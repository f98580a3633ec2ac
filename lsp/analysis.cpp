#include "analysis.hpp"

namespace vell::lsp {

void Analysis::clear() {
  findings_.reset();
  outline_.reset();
  formatted_.reset();
}

const Result<Findings>& Analysis::findings(std::string_view text) {
  if (!findings_) {
    findings_.emplace(check(text));
    ++checks_;
  }
  return *findings_;
}

const Result<Outline>& Analysis::outline(std::string_view text) {
  if (!outline_) outline_.emplace(vell::outline(text));
  return *outline_;
}

const Result<std::string>& Analysis::formatted(std::string_view text) {
  if (!formatted_) formatted_.emplace(format(text));
  return *formatted_;
}

}  // namespace vell::lsp
