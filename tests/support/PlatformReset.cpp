/*
 * The main window is destroyed first, through the handle the window layer still holds; the state
 * resets follow.
 */
#include "tests/support/PlatformReset.h"

#include "host/Window.h"
#include "win32/WinFrame.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

namespace test {

void ResetPlatform() {
  if (WinGetMainWindow() != nullptr) {
    host::DestroyMainWindow(WinGetMainWindow());
  }
  WinFrameResetForTest();
  WinSettingsResetForTest();
  WinWindowResetForTest();
}

}  // namespace test
