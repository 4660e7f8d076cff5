/*
 * Runs the main window: answers its messages, sizes it, rebuilds the graphics device and keeps the
 * list of display modes on offer. A mode change starts in WinSelectDisplayMode, which packs the
 * size into a MSG_DISPLAY_CHANGE message; WinWndProc hands it to ChangeResolution, which stores
 * the size, recreates the device and fits the window. WinEnumDisplayModes has to fill the list
 * before modes can be counted, found or selected. The window handle, the mode list and the flag
 * for a running change are shared by the functions here.
 */
#include "win32/WinWindow.h"

#include "game/core/CAppli.h"
#include "gs/GsDevice.h"
#include "host/Clock.h"
#include "low/KernelStep.h"
#include "win32/WinFrame.h"
#include "win32/WinMain.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"

#include <cstdio>

namespace {

host::WindowHandle gMainWindow = nullptr;
// True only while ChangeResolution runs.
bool gDisplayChanging = false;
WinDisplayMode gModes[WIN_DISPLAY_MODE_MAX];
int gModeCount = 0;

// Reads size, screen mode and window at the moment of the call, so new settings must be stored
// before a device is created or reset.
GsDeviceConfig CurrentDeviceConfig() {
  return GsDeviceConfig{0, static_cast<uint32_t>(WinGetRenderWidth()), static_cast<uint32_t>(WinGetRenderHeight()),
                        WinIsFullScreen() ? 0u : 1u, gMainWindow};
}

void ShowAboutBox(host::WindowHandle window) {
  char text[128];
  WinAboutVersionText(text, sizeof text);
  char message[192];
  std::snprintf(message, sizeof message, "%s\n%s", WIN_WINDOW_TITLE, text);
  host::ShowMessageBox(window, "ﾊﾞｰｼﾞｮﾝ情報", message);
}

// The resolution-change message: the new client size in the second parameter.
void ChangeResolution(host::WindowHandle window, intptr_t sizeParam) {
  gDisplayChanging = true;
  int32_t width = static_cast<int32_t>(sizeParam & 0xFFFF);
  int32_t height = static_cast<int32_t>((sizeParam >> 16) & 0xFFFF);
  WinValidateResolution(&width, &height);
  // Comes before the device and window steps, which are given no size and fetch it from the
  // settings.
  WinStoreClientSize(width, height);
  const bool windowed = !WinIsFullScreen();
  if (windowed) {
    // The client area is 20 pixels larger each way during the device change; WinResizeClient(0, 0)
    // below brings it to the exact size.
    WinResizeClient(20, 20);
  }
  WinRecreateDevice(window);
  if (windowed) {
    host::SleepMilliseconds(100);
  }
  WinResizeClient(0, 0);
  host::ShowMainWindow(window, true);
  host::ActivateMainWindow(window);
  gDisplayChanging = false;
}

}  // namespace

host::WindowHandle WinCreateMainWindow(int32_t clientWidth, int32_t clientHeight) {
  // The window is centred on the primary screen, has a title bar and a close box, and cannot be
  // resized by the user. No menu: the system has none to offer.
  gMainWindow = host::CreateMainWindow(WIN_WINDOW_TITLE, clientWidth, clientHeight, WinWndProc);
  return gMainWindow;
}

host::WindowHandle WinGetMainWindow() { return gMainWindow; }

bool WinIsWindowActive() { return host::IsMainWindowActive(gMainWindow); }

intptr_t WinWndProc(host::WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2) {
  switch (id) {
    case host::MSG_DESTROY:
      WinOnDestroy(window);
      return 0;
    case host::MSG_ACTIVATE:
      // Zero means the window lost activation. Regaining it does nothing here.
      if (param1 == 0) {
        gAppli.RequestFocusPause();
      }
      return 0;
    case host::MSG_PAINT:
      return 0;
    case host::MSG_CLOSE:
      // Closing never destroys the window: it asks first, and not at all during a movie.
      if (MovieGetState() != 2) {
        WinRequestQuit();
      }
      return 0;
    case host::MSG_ERASE_BACKGROUND:
      // Answered here while the movie state is 2, so the default handling cannot erase the
      // background under the movie.
      if (MovieGetState() == 2) {
        return 0;
      }
      break;
    case host::MSG_COMMAND:
      if ((param1 & 0xFFFF) == WIN_COMMAND_ABOUT) {
        ShowAboutBox(window);
        return 0;
      }
      break;
    case host::MSG_SYSTEM_COMMAND:
      // The low four bits of a system command are used by Windows itself and must be masked off
      // before comparing. In a window the key menu keeps its default handling.
      if ((param1 & 0xFFF0) == host::SYSTEM_COMMAND_KEY_MENU && WinIsFullScreen()) {
        return 0;
      }
      break;
    case host::MSG_MOVIE_NOTIFY:
      return 0;
    case host::MSG_DISPLAY_CHANGE:
      ChangeResolution(window, param2);
      return 0;
    default:
      break;
  }
  return host::DefaultWindowProc(window, id, param1, param2);
}

void WinResizeClient(int32_t extraWidth, int32_t extraHeight) {
  int32_t width = 0;
  int32_t height = 0;
  int32_t windowed = 0;
  WinGetDisplaySettings(&width, &height, &windowed);
  host::SetClientSize(gMainWindow, width + extraWidth, height + extraHeight);
}

bool WinIsDisplayChanging() { return gDisplayChanging; }

void WinSendDestroy() {
  KernelStep("WinSendDestroy");
  host::SendWindowMessage(gMainWindow, host::MSG_DESTROY, 0, 0);
}

void WinRecreateDevice(host::WindowHandle window) {
  host::SleepMilliseconds(200);
  // The old device goes before the window changes its screen mode, and the new one is made only
  // afterwards, for the window in its final mode.
  Gs_DestroyDevice();
  host::SleepMilliseconds(200);
  // The device used to take the window to full screen and back; here the window does it.
  host::SetFullScreen(window, WinIsFullScreen());
  const GsDeviceConfig config = CurrentDeviceConfig();
  Gs_CreateDevice(&config);
  host::SleepMilliseconds(200);
}

// Unlike WinRecreateDevice, keeps the device and leaves the window's screen mode alone.
void WinResetDevice() {
  host::SleepMilliseconds(200);
  const GsDeviceConfig config = CurrentDeviceConfig();
  Gs_ResetDevice(&config);
  host::SleepMilliseconds(200);
}

int WinFilterDisplayModes(const host::DisplayMode* modes, int count, const host::DisplayMode& desktop,
                          WinDisplayMode* out, int capacity) {
  int written = 0;
  for (int i = 0; i < count && written < capacity; ++i) {
    const host::DisplayMode& m = modes[i];
    // Keeps 32-bit modes at the desktop's refresh rate, 640 to 1600 wide and 4:3 by whole-number
    // division: 1600x1200 passes, while 1280x1024 fails because 1024 * 4 / 3 is 1365.
    if (m.pixelFormat != host::PIXEL_FORMAT_XRGB8888 || m.refreshRate != desktop.refreshRate || m.width < 640 ||
        m.width > 1600 || m.width != m.height * 4u / 3u) {
      continue;
    }
    out[written++] = WinDisplayMode{m.width, m.height, m.refreshRate, m.pixelFormat};
  }
  return written;
}

void WinEnumDisplayModes() {
  // Emptied first, so a failed desktop query leaves no modes instead of an outdated list.
  gModeCount = 0;
  host::DisplayMode desktop{};
  if (!host::GetDesktopDisplayMode(&desktop)) {
    return;
  }
  // Static because 1,024 entries are a lot for the stack; calls must therefore not overlap.
  static host::DisplayMode all[1024];
  const int count = host::ListDisplayModes(all, 1024);
  gModeCount = WinFilterDisplayModes(all, count, desktop, gModes, WIN_DISPLAY_MODE_MAX);
  host::SleepMilliseconds(500);
}

int WinGetDisplayModeNum() { return gModeCount; }

void WinGetDisplayMode(int index, int32_t* width, int32_t* height) {
  const bool inList = index >= 0 && index < gModeCount;
  *width = inList ? static_cast<int32_t>(gModes[index].width) : 0;
  *height = inList ? static_cast<int32_t>(gModes[index].height) : 0;
}

int WinGetDisplayModeText(int index, char* out, size_t capacity) {
  if (out == nullptr || capacity == 0) {
    return 0;
  }
  out[0] = '\0';
  if (index < 0 || index >= gModeCount) {
    return 0;
  }
  const int written = std::snprintf(out, capacity, "%dx%d", static_cast<int>(gModes[index].width),
                                    static_cast<int>(gModes[index].height));
  // A text that did not fit counts as 0, though its cut-off start remains in out.
  return written < 0 || static_cast<size_t>(written) >= capacity ? 0 : written;
}

int WinFindDisplayMode() {
  const uint32_t width = static_cast<uint32_t>(WinGetRenderWidth());
  const uint32_t height = static_cast<uint32_t>(WinGetRenderHeight());
  for (int i = 0; i < gModeCount; ++i) {
    if (gModes[i].width == width && gModes[i].height == height) {
      return i;
    }
  }
  // The current size need not be in the list; WinSelectDisplayMode ignores the -1.
  return -1;
}

void WinSelectDisplayMode(int index) {
  if (index < 0 || index >= gModeCount) {
    return;
  }
  // Width in the low 16 bits, height above them, as ChangeResolution takes them apart: 1024x768
  // becomes 0x03000400.
  const intptr_t size = static_cast<intptr_t>(gModes[index].width | gModes[index].height << 16);
  host::SendWindowMessage(gMainWindow, host::MSG_DISPLAY_CHANGE, 0, size);
}

void WinAboutVersionText(char* out, size_t capacity) {
  int major = 0;
  int minor = 0;
  int build = 0;
  int revision = 0;
  std::sscanf(WIN_FILE_VERSION, "%d ,%d,%d,%d", &major, &minor, &build, &revision);
  const int32_t patch = WinGetPatchVersion();
  // The patch number replaces the minor one only when larger: minor 1 with patch 3 shows 3, with
  // patch 0 it stays 1. The -1 needs its own test, being the largest value in an unsigned
  // comparison.
  if (patch != -1 && static_cast<uint32_t>(minor) < static_cast<uint32_t>(patch)) {
    minor = patch;
  }
  std::snprintf(out, capacity, "Version %d.%d.%d", major, minor, static_cast<int>(WinGetCdKeyVersion()));
}

void WinWindowResetForTest() {
  gMainWindow = nullptr;
  gDisplayChanging = false;
  gModeCount = 0;
}
