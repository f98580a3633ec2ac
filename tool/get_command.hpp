#pragma once
// `vell get FILE PATH [KEY]`: one group of a binary file or text source,
// found by its path, printed as its attributes ("key = value" lines), as
// one value, or with --json as the group and everything below it.
//
//   $ vell get game.txtb level/enemy[1]
//   name = wolf
//   health = 40
//   damage = 6
//   $ vell get game.txt level/enemy[1] name
//   wolf

#include "command_line.hpp"

namespace vell::tool {

// Prints what `request` asks for; the exit status (1 when the path or key
// names nothing or the file is at fault, 3 when it cannot be read).
int runGet(const Request& request);

}  // namespace vell::tool
