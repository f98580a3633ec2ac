// Key wait on POSIX terminals. Minimal form: without a controlling terminal
// the wait returns at once.
#include <fcntl.h>
#include <unistd.h>

#include "console.hpp"

namespace vell {

void waitForKey() {
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY);
  if (tty < 0) return;
  char key = 0;
  (void)!read(tty, &key, 1);
  close(tty);
}

}  // namespace vell
