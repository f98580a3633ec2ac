#pragma once
// Slips made when a text source is edited by hand, each as one line under the
// root of a small text: what lint calls it and the line format writes for
// it. The same table runs through the library and through `vell`.

#include <optional>
#include <string>
#include <string_view>

#include "vell/lint.hpp"

namespace vell::testing {

struct Slip {
  const char* line;                 // line 3 of slipText(); no line end
  std::optional<WarningKind> kind;  // none: the line reads back as written
  const char* formatted;            // the line after format
  int opens;                        // +1 the line opens a group, -1 it closes the root
};

inline constexpr Slip kSlips[] = {
    // Indentation: 3 spaces per level, root's attributes at none.
    {"  music {", WarningKind::indentation, "   music {", 1},
    {"\tmusic {", WarningKind::indentation, "   music {", 1},
    {"    music {", WarningKind::indentation, "   music {", 1},
    {"music {", WarningKind::indentation, "   music {", 1},
    {"    volume = 80 ;", WarningKind::indentation, "volume = 80 ;", 0},
    {"\tvolume = 80 ;", WarningKind::indentation, "volume = 80 ;", 0},
    {"   = 80 ;", WarningKind::indentation, " = 80 ;", 0},
    // Separator: one space on each side of the first "=".
    {"volume=80;", WarningKind::separator, "volume = 80 ;", 0},
    {"volume =80 ;", WarningKind::separator, "volume = 80 ;", 0},
    {"volume= 80 ;", WarningKind::separator, "volume = 80 ;", 0},
    {"volume\t= 80 ;", WarningKind::separator, "volume = 80 ;", 0},
    {"= 80 ;", WarningKind::separator, " = 80 ;", 0},
    {"volume =", WarningKind::separator, "volume =  ;", 0},
    // Terminator: " ;" ends an attribute line, " {" an opening line.
    {"name = x;", WarningKind::terminator, "name = x ;", 0},
    {"volume = 80 ; ", WarningKind::terminator, "volume = 80 ;", 0},
    {"volume = 80;  ", WarningKind::terminator, "volume = 80 ;", 0},
    {"volume = 80", WarningKind::terminator, "volume = 80 ;", 0},
    {"volume = ;", WarningKind::terminator, "volume =  ;", 0},
    {"   music{", WarningKind::terminator, "   music {", 1},
    {"   music { ", WarningKind::terminator, "   music {", 1},
    {"   {", WarningKind::terminator, "    {", 1},
    // Reported only: a space at an edge may belong to the text.
    {"volume  = 80 ;", WarningKind::edgeSpace, "volume  = 80 ;", 0},
    {"volume =  80 ;", WarningKind::edgeSpace, "volume =  80 ;", 0},
    {"volume = 80  ;", WarningKind::edgeSpace, "volume = 80  ;", 0},
    {"   music  {", WarningKind::edgeSpace, "   music  {", 1},
    // Reported only: lines the reader drops or reads as brackets.
    {"a note without an equals sign", WarningKind::ignoredText, "a note without an equals sign", 0},
    {"# volume = 80", WarningKind::noteHoldsData, "# volume = 80", 0},
    {"   // } closes the window", WarningKind::noteHoldsData, "   // } closes the window", -1},
    {"} # end of game", WarningKind::ignoredText, "} # end of game", -1},
    {"label = {fancy} ;", WarningKind::braceInLine, "label = {fancy} ;", 1},
    {"label = done} ;", WarningKind::braceInLine, "label = done} ;", -1},
    // Read back as written: no warning, no change. Notes are ignored.
    {"# volume 80", std::nullopt, "# volume 80", 0},
    {"   // the window's size", std::nullopt, "   // the window's size", 0},
    {"volume = 80 ;", std::nullopt, "volume = 80 ;", 0},
    {"volume =  ;", std::nullopt, "volume =  ;", 0},
    {" = 80 ;", std::nullopt, " = 80 ;", 0},
    {" =  ;", std::nullopt, " =  ;", 0},
    {"formula = a = b ;", std::nullopt, "formula = a = b ;", 0},
    {"label = two words ;", std::nullopt, "label = two words ;", 0},
    {"   music {", std::nullopt, "   music {", 1},
    {"    {", std::nullopt, "    {", 1},
    {"   a=b {", std::nullopt, "   a=b {", 1},
    {"", std::nullopt, "", 0},
    {"   \t ", std::nullopt, "   \t ", 0},
};

// The slip's line as line 3 of a text whose brackets balance.
inline std::string slipText(std::string_view line, int opens) {
  std::string text = "XMLB game {\nsize = 10 ;\n";
  text += line;
  text += '\n';
  if (opens > 0) text += "   }\n";
  if (opens >= 0) text += "}\n";
  return text;
}

// The first line of a text, what lint calls it, and the column it names.
struct RootSlip {
  const char* line;
  std::optional<WarningKind> kind;
  unsigned column;
};

inline constexpr RootSlip kRootSlips[] = {
    {"XML game {", WarningKind::keyword, 1},
    {"game {", WarningKind::rootName, 6},
    {"XMLB game{", WarningKind::rootName, 6},
    {"XMLB my game {", WarningKind::rootName, 6},
    {"XMLB  game {", WarningKind::rootName, 6},
    {"XMLB game { size = 10 ; }", WarningKind::rootName, 6},
    {"XMLB game {", std::nullopt, 0},
    {"XMLB game {  ", std::nullopt, 0},
    {"XMLB  {", std::nullopt, 0},
};

}  // namespace vell::testing
