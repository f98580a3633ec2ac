#pragma once
// What the library makes of one version of a document: the check (for the
// diagnostics and the quick fixes), the outline (symbols, folds, hovers) and
// the formatted text. Each is made on first use and kept until the next
// change, so that a version is checked once however many features ask.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vell/lint.hpp"
#include "vell/outline.hpp"

namespace vell::lsp {

class Analysis {
 public:
  // Forgets what was made: the text has changed.
  void clear();

  const Result<Findings>& findings(std::string_view text);
  const Result<Outline>& outline(std::string_view text);
  const Result<std::string>& formatted(std::string_view text);
  // The mended line for the line the check's fault names, which the check
  // leaves out of its warnings (the fault speaks for that line): found by
  // linting the text once, only when a quick fix is asked for there.
  const Warning* mendAtFault(std::string_view text);

  // How many times the text was checked since the document was opened.
  std::uint64_t checks() const { return checks_; }

 private:
  std::optional<Result<Findings>> findings_;
  std::optional<Result<Outline>> outline_;
  std::optional<Result<std::string>> formatted_;
  std::optional<std::optional<Warning>> mendAtFault_;
  std::uint64_t checks_ = 0;
};

}  // namespace vell::lsp
