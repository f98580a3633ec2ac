// Key wait on Windows consoles.
//
// The key is read as console input events from the console itself (CONIN$),
// never from standard input, so a redirected standard input neither feeds nor
// ends the wait. For the read the console's input mode drops line input, echo
// and Ctrl-C processing, so Ctrl-C arrives as a key like any other; the
// earlier mode is put back afterwards. Only a key going down counts, and a
// modifier or lock key pressed alone does not end the wait.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

#include "key_wait.hpp"

// Older SDK headers lack this flag; its value is fixed by the console API.
#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace vell {

namespace {

// The console control handler runs on a thread of its own that the system
// starts; it finds the console input here while the wait runs.
std::atomic<HANDLE> handlerInput{INVALID_HANDLE_VALUE};
DWORD earlierMode = 0;  // set before the handler is installed

// Modifier and lock keys, which do not end the wait when pressed alone.
bool isLoneModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
  }
}

bool endsWait(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;  // mouse, resize, focus, menu
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  if (!key.bKeyDown) return false;
  if (isLoneModifier(key.wVirtualKeyCode)) return false;
  return key.wVirtualKeyCode != 0 || key.uChar.UnicodeChar != 0;
}

BOOL WINAPI onConsoleControl(DWORD event) {
  HANDLE input = handlerInput.load();
  if (input == INVALID_HANDLE_VALUE) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    // The interrupt keys end the wait like any other key: hand the waiting
    // read a key press instead of ending the process.
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = VK_CANCEL;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
    return TRUE;
  }
  // The console is closing or the session ends: the process is about to be
  // ended, so leave the console's mode as it was.
  SetConsoleMode(input, earlierMode);
  return FALSE;
}

// Reads one event at a time, so that nothing after the key press is taken
// from the console.
void readKeyPress(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return;
    if (endsWait(record)) return;
  }
}

}  // namespace

void waitForKey() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;  // no console: nobody to wait for
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) {
    CloseHandle(input);
    return;
  }
  earlierMode = mode;
  handlerInput.store(input);
  SetConsoleCtrlHandler(&onConsoleControl, TRUE);
  const DWORD cooked = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                       ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(input, mode & ~cooked);

  readKeyPress(input);

  SetConsoleMode(input, mode);
  SetConsoleCtrlHandler(&onConsoleControl, FALSE);
  handlerInput.store(INVALID_HANDLE_VALUE);
  CloseHandle(input);
}

}  // namespace vell
