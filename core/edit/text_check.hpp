#pragma once
// One walk over a text source's lines that follows its groups as the reader
// does: each line is checked at the depth the reader gives it, and the
// bracket faults that compiling would report are found on the way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "line_check.hpp"
#include "source_lines.hpp"
#include "vell/fault.hpp"

namespace vell::detail {

class TextCheck {
 public:
  explicit TextCheck(std::string_view text) : lines_(text) {}

  // The next line and what is wrong with it, if anything; false after the
  // last line.
  bool next(SourceLine& line, std::optional<LineFinding>& finding);

  // After the last line: the fault compiling reports for a blank text, a
  // misplaced first brace or brackets that do not balance (the same line).
  std::optional<Fault> structureFault() const;

  std::size_t readEnd() const { return lines_.readEnd(); }

 private:
  struct OpenGroup {
    std::uint64_t openingLine;
    std::size_t indent;
  };
  void noteLeftOpen(bool shows);

  SourceLines lines_;
  std::vector<OpenGroup> open_;
  std::uint64_t lineCount_ = 0;
  std::optional<Fault> firstFault_;  // found at a line; reading would stop there
  std::uint64_t surplusClosingLine_ = 0;
  std::uint64_t leftOpenLine_ = 0;
};

}  // namespace vell::detail
