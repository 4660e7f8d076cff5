#include "win32/WinMain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/core/GameMain.h"
#include "gs/GsDevice.h"
#include "high/work/HighStatics.h"
#include "host/Clock.h"
#include "host/InstanceLock.h"
#include "host/ProgramPath.h"
#include "win32/WinDebugLog.h"
#include "win32/WinFrame.h"
#include "win32/WinInput.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinSound.h"
#include "win32/WinStream.h"
#include "win32/WinWindow.h"

namespace {

// The instance lock's name: the full program path with every backslash made a question mark,
// so copies in two folders may run together. False when the program path cannot be read.
bool InstanceName(char* name, size_t size) {
  if (host::GetProgramPath(name, size) == 0) {
    return false;
  }
  for (char* p = name; *p != '\0'; ++p) {
    if (*p == '\\') {
      *p = '?';
    }
  }
  return true;
}

}  // namespace

int WinCheckSingleInstance() {
  char name[4096];
  if (!InstanceName(name, sizeof name)) {
    return -1;
  }
  return host::AcquireInstanceLock(name);
}

int WinMain() {
  const int instance = WinCheckSingleInstance();
  if (instance == -1 || instance == EWOULDBLOCK) {
    return WIN_EXIT_ANOTHER_INSTANCE;  // another copy runs here (or the path is unknown): quietly
  }
  if (instance != 0) {
    // The lock file itself could not be made: no copy is known to run, but none can be ruled out.
    char name[4096];
    char path[4096];
    InstanceName(name, sizeof name);
    host::InstanceLockPath(name, path, sizeof path);
    char line[sizeof path + 256];
    std::snprintf(line, sizeof line, "cannot create the single-instance lock file %s (%s)", path,
                  std::strerror(instance));
    WinReportProblem(line);
    return WIN_EXIT_START_FAILED;
  }
  const int started = WinStartGame();
  if (started != 0) {
    return started;
  }
  const int status = WinFrameLoop();
  // The game gives back what it holds while the objects holding it still exist.
  GameExit();
  return status;
}

int WinStartGame() {
  // The engine's process-wide objects take their start-up state in one fixed order.
  HighInitStatics();
  GameInitStatics();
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
    char line[512];
    std::snprintf(line, sizeof line, "cannot create the main window (%s)", host::MainWindowError());
    WinReportProblem(line);
    return WIN_EXIT_START_FAILED;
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
  GameFrameTick();
  GameInit();
  return 0;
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
