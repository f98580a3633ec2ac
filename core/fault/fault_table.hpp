#pragma once
// The one table of fault texts: for each kind its message and the layout the
// console programs print it in.

#include <string_view>

#include "vell/fault.hpp"

namespace vell::detail {

enum class Layout {
  spaced,  // line end, message, line end, line end, prompt
  tight,   // message, line end, prompt
};

struct FaultText {
  std::string_view text;  // for the line-numbered kinds, the part after the number
  Layout layout;
  bool numbered;  // "Error: Check line N" + text
  bool inData;    // lies in the data converted, not in files, memory or arguments
};

const FaultText& faultText(FaultKind kind);

}  // namespace vell::detail
