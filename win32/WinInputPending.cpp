#include "win32/WinInput.h"

#include "host/Keyboard.h"

namespace {
uint8_t gKeyDown[host::KEY_CODE_COUNT];
}

void WinInitInput(host::WindowHandle) {}  // not built yet
void WinReleaseInput() {}  // not built yet

// not built yet: only the held state of the keys; the hold counters and pad bits come later.
void WinKeySnapshot() { host::ReadKeyboard(gKeyDown); }

// not built yet
bool WinKeyAltHeld(uint32_t keyCode) {
  const bool alt = gKeyDown[host::KEY_MENU] || gKeyDown[host::KEY_LMENU] || gKeyDown[host::KEY_RMENU];
  return alt && keyCode != 0 && keyCode < host::KEY_CODE_COUNT && gKeyDown[keyCode] != 0;
}
