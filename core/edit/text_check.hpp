#pragma once
// One walk over a text source's lines that follows its groups as the reader
// does: each line is checked at the depth the reader gives it, and the
// bracket faults that compiling would report are found on the way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

  // The depth of the group the last line closed (0 for the root); nullopt
  // when it was no closing line of an open group.
  std::optional<std::size_t> closedDepth() const { return closedDepth_; }

  // After the last line: the group left without its closing line, said
  // plainly, when the brackets fail to balance for that reason.
  std::optional<Warning> leftOpenWarning() const;

 private:
  struct OpenGroup {
    std::uint64_t openingLine;
    std::size_t indent;
    std::string name;  // as the reader takes it
  };
  // Where a group's closing line belongs, as the indentation shows it.
  struct LeftOpen {
    OpenGroup group;
    std::size_t depth;
    std::uint64_t shownOn;  // the line the closing line belongs before
  };
  void noteLeftOpen(bool shows, std::uint64_t line);

  SourceLines lines_;
  std::vector<OpenGroup> open_;
  std::uint64_t lineCount_ = 0;
  std::optional<Fault> firstFault_;  // found at a line; reading would stop there
  std::uint64_t surplusClosingLine_ = 0;
  std::optional<LeftOpen> leftOpen_;
  std::optional<std::size_t> closedDepth_;
};

}  // namespace vell::detail
