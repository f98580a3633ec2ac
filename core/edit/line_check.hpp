#pragma once
// What one line of a text source will read back as, against what it
// evidently means: at most one finding per line, with the line as `format`
// writes it for the kinds it mends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vell/lint.hpp"

namespace vell::detail {

struct LineFinding {
  WarningKind kind;
  std::size_t column;  // from 1
  std::string message;
  MendedLine mended;  // for the kinds format mends: the line, without line end
};

// A mended line as a message shows it: quoted whole while its indentation
// is at most kIndentWrittenOut spaces, else its content quoted and the
// indentation as a count ("\"g {\" indented 3 x 4000 spaces").
std::string shownLine(const MendedLine& line);

// A note: a line whose first characters past its indentation (spaces and
// tabs) are "#" or "//". The reader ignores it as long as it holds no "{",
// "}" or "=".
bool startsAsNote(std::string_view line);

// Each takes the line as the reader sees it (no carriage returns).
std::optional<LineFinding> checkRootLine(std::string_view line);
// `depth`: the depth of the group the line opens (1 for a child of the root).
std::optional<LineFinding> checkOpeningLine(std::string_view line, std::size_t depth);
// `depth`: the depth of the group that owns the attribute (0 for the root).
std::optional<LineFinding> checkAttributeLine(std::string_view line, std::size_t depth,
                                              std::size_t equalsAt);
// `openedOn`: the opening line of the group the line closes.
std::optional<LineFinding> checkClosingLine(std::string_view line, std::uint64_t openedOn);
std::optional<LineFinding> checkOtherLine(std::string_view line);

}  // namespace vell::detail
