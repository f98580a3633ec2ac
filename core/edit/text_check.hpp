#pragma once
// One walk over a text source's lines that follows its groups as the reader
// does: each line is checked at the depth the reader gives it, and the
// bracket faults that compiling would report are found on the way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compile/bracket_tracker.hpp"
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
  SourceLines lines_;
  BracketTracker<std::string> brackets_;  // each open group's name, as the reader takes it
  std::uint64_t lineCount_ = 0;
  std::optional<Fault> firstFault_;  // found at a line; reading would stop there
  std::optional<std::size_t> closedDepth_;
};

}  // namespace vell::detail
