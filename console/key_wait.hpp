#pragma once

namespace vell {

// Blocks until one key is pressed on the terminal (read from the terminal
// itself, not from standard input, without echo and without Enter); returns
// at once when the process has no terminal.
void waitForKey();

}  // namespace vell
