#pragma once
// What `vell get` says about a path that names no group: the step where it
// stops leading anywhere, and the nearest path that does lead somewhere.

#include <string>
#include <string_view>

#include "vell/document.hpp"

namespace vell::tool {

// The words in brackets after "no group at PATH": "level has no child
// enemy[3]; ..." with a hint: that paths start below the root (when the
// first step names the root itself), how many children have the step's
// name, or a child whose name is close to it ("did you mean level/enemy?").
// `path` names no group below `root`.
std::string missingPathReason(const Group& root, std::string_view path);

}  // namespace vell::tool
