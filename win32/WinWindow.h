#pragma once
// The main window, its procedure, the display-mode list and the change of resolution.
#include <cstddef>
#include <cstdint>

#include "host/Window.h"

constexpr const char* WIN_WINDOW_TITLE = "Gravemourn 3 Special Edition";
// The program's file version "major, minor, build, revision".
constexpr const char* WIN_FILE_VERSION = "1, 3, 0, 0";
constexpr uint32_t WIN_COMMAND_ABOUT = 104;
constexpr int WIN_DISPLAY_MODE_MAX = 128;

host::WindowHandle WinCreateMainWindow(int32_t clientWidth, int32_t clientHeight);
host::WindowHandle WinGetMainWindow();
// The program window is the active window.
bool WinIsWindowActive();
intptr_t WinWndProc(host::WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2);

// Resizes the window so that its client area is the client size plus the extras.
void WinResizeClient(int32_t extraWidth, int32_t extraHeight);

// True while the resolution-change message is being handled.
bool WinIsDisplayChanging();

// The destroy message for the main window (starts the shutdown).
void WinSendDestroy();

// Destroys and recreates the device, or resets it, for the current display settings.
void WinRecreateDevice(host::WindowHandle window);
void WinResetDevice();

// Display modes offered by the options screen.
struct WinDisplayMode {
  uint32_t width;
  uint32_t height;
  uint32_t refreshRate;
  uint32_t format;
};
void WinEnumDisplayModes();
// The filter of the list: 32-bit modes at the desktop's refresh rate, 4:3, 640 to 1600 wide.
// Writes at most capacity records and returns how many.
int WinFilterDisplayModes(const host::DisplayMode* modes, int count, const host::DisplayMode& desktop,
                          WinDisplayMode* out, int capacity);
int WinGetDisplayModeNum();
void WinGetDisplayMode(int index, int32_t* width, int32_t* height);
// Writes "<width>x<height>" and returns its length (0 for an index outside the list).
int WinGetDisplayModeText(int index, char* out, size_t capacity);
int WinFindDisplayMode();
void WinSelectDisplayMode(int index);

// The About box's version line "Version <major>.<minor>.<third>".
void WinAboutVersionText(char* out, size_t capacity);

// Forgets the window, the mode list and the change flag (between tests).
void WinWindowResetForTest();
