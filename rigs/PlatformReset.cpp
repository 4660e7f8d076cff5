/*
 * Clears platform state between tests, destroying the window before the state resets run, and
 * serves a movie's pending stop without a whole platform frame.
 */
#include "rigs/PlatformReset.h"

#include "host/Window.h"
#include "rigs/FakeClock.h"
#include "win32/WinFrame.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

namespace rigs {

void ResetPlatform() {
  if (WinGetMainWindow() != nullptr) {
    host::DestroyMainWindow(WinGetMainWindow());
  }
  MovieResetForTest();
  WinFrameResetForTest();
  WinSettingsResetForTest();
  WinWindowResetForTest();
}

void ServeMovieStop() {
  FakeClock clock;
  MovieService();
}

}  // namespace rigs
