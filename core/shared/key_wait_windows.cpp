// Key wait on Windows consoles. Minimal form: without a console the wait
// returns at once.
#include <windows.h>

#include "console.hpp"

namespace vell {

void waitForKey() {
  HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  INPUT_RECORD record{};
  DWORD read = 0;
  while (ReadConsoleInputA(input, &record, 1, &read) && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  CloseHandle(input);
}

}  // namespace vell
