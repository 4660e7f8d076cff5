#include "win32/WinMain.h"

#include "game/GameMain.h"
#include "gs/GsDevice.h"
#include "high/HighStatics.h"
#include "host/Clock.h"
#include "host/InstanceLock.h"
#include "host/ProgramPath.h"
#include "win32/WinFrame.h"
#include "win32/WinInput.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinSound.h"
#include "win32/WinStream.h"
#include "win32/WinWindow.h"

int WinCheckSingleInstance() {
  char path[4096];
  if (host::GetProgramPath(path, sizeof path) == 0) {
    return -1;
  }
  // The lock is named after the full program path, so copies in two folders may run together.
  for (char* p = path; *p != '\0'; ++p) {
    if (*p == '\\') {
      *p = '?';
    }
  }
  return host::AcquireInstanceLock(path);
}

int WinMain() {
  if (WinCheckSingleInstance() != 0) {
    return -1;
  }
  // The engine's process-wide objects take their start-up state in one fixed order.
  HighInitStatics();
  // The program's folder becomes the current folder; data and saves are found relative to it.
  char folder[4096];
  const size_t length = host::GetProgramFolder(folder, sizeof folder);
  if (length > 1) {
    folder[length - 1] = '\0';
  }
  if (length > 0) {
    host::SetCurrentFolder(folder);
  }
  WinReadRegistry();
  WinInitDisplaySettings();
  WinSetMenuFlag(WinGetLanguage() == 0);

  int32_t width = 0;
  int32_t height = 0;
  int32_t windowed = 0;
  WinGetDisplaySettings(&width, &height, &windowed);
  host::WindowHandle window = WinCreateMainWindow(width, height);
  if (window == nullptr) {
    return 0;
  }
  if (WinIsFullScreen()) {
    host::SetFullScreen(window, true);
  }
  host::ShowMainWindow(window, true);
  WinEnumDisplayModes();
  Gs_Startup(window);
  WinInitInput(window);
  WinSoundInit();
  WinStreamDriverLoad();
  // One vertical blank in advance, so that the first frame wait passes.
  GameCountVblank();
  GameInit();
  return WinFrameLoop();
}

void WinShutdown(host::WindowHandle) {
  WinStreamDriverRelease();
  WinSeReleaseAll();
  WinSoundRelease();
  WinReleaseInput();
  Gs_Shutdown();
}

void WinOnDestroy(host::WindowHandle window) {
  MovieRequestStop();
  host::ShowMainWindow(window, false);
  // The sleeps give the movie's own thread time to stop before the devices go.
  host::SleepMilliseconds(500);
  for (int i = 0; i < 5; ++i) {
    MovieService();
    host::SleepMilliseconds(100);
  }
  host::SleepMilliseconds(500);
  WinShutdown(window);
  host::PostQuitMessage(0);
}
