#pragma once
// The program's top-level window and its message queue.
//
// Messages carry the numbers the window procedure has always used, so the platform layer
// above keeps its dispatch as it is. System events (a close request, focus changes) arrive as
// those messages through the pump; posted messages queue behind them; sent messages run the
// procedure at once.
#include <cstdint>

namespace host {

struct WindowState;
using WindowHandle = WindowState*;

// Message numbers.
enum : uint32_t {
  MSG_NULL = 0x0000,
  MSG_DESTROY = 0x0002,
  MSG_ACTIVATE = 0x0006,         // param1: 0 inactive, 1 active
  MSG_PAINT = 0x000F,
  MSG_CLOSE = 0x0010,
  MSG_QUIT = 0x0012,             // param1: exit code
  MSG_ERASE_BACKGROUND = 0x0014,
  MSG_COMMAND = 0x0111,          // param1 low 16 bits: command id
  MSG_SYSTEM_COMMAND = 0x0112,   // param1: system command
  MSG_MOVIE_NOTIFY = 0x83E8,
  MSG_DISPLAY_CHANGE = 0xA000,   // param2: width in bits 0-15, height in bits 16-31
};

// The system command that opens the window menu from the keyboard (Alt or F10).
constexpr uintptr_t SYSTEM_COMMAND_KEY_MENU = 0xF100;

struct Message {
  WindowHandle window;
  uint32_t id;
  uintptr_t param1;
  intptr_t param2;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2);

// Creates a hidden window whose client area has the given size, centred on the primary screen.
// Returns null when the window cannot be created.
WindowHandle CreateMainWindow(const char* title, int clientWidth, int clientHeight, WindowProc proc);
// Why the last CreateMainWindow returned null, in the system's words.
const char* MainWindowError();
void DestroyMainWindow(WindowHandle window);

void ShowMainWindow(WindowHandle window, bool show);
bool IsMainWindowVisible(WindowHandle window);
void SetClientSize(WindowHandle window, int clientWidth, int clientHeight);
void GetClientSize(WindowHandle window, int* clientWidth, int* clientHeight);
void SetFullScreen(WindowHandle window, bool fullScreen);
bool IsFullScreen(WindowHandle window);
void ActivateMainWindow(WindowHandle window);  // raise and take the keyboard focus
// True while the window has the keyboard focus (it is the active window). Without a display
// (offscreen video) the shown window is the active one.
bool IsMainWindowActive(WindowHandle window);
const char* GetWindowTitle(WindowHandle window);

// Queues a message behind those already waiting.
void PostWindowMessage(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2);
// Posts the quit message; the loop that reads it ends.
void PostQuitMessage(int exitCode);
// Runs the window procedure at once and returns its result.
intptr_t SendWindowMessage(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2);

// Takes the next message, first turning pending system events into messages. Returns false
// when none is waiting.
bool PeekWindowMessage(Message* message);
// Hands a message to its window's procedure.
intptr_t DispatchWindowMessage(const Message& message);
// What the system does with a message the procedure does not handle itself.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2);

// The display modes of the primary display.
struct DisplayMode {
  uint32_t width;
  uint32_t height;
  uint32_t refreshRate;
  uint32_t pixelFormat;  // PIXEL_FORMAT_XRGB8888 for 32-bit modes
};
constexpr uint32_t PIXEL_FORMAT_XRGB8888 = 22;
bool GetDesktopDisplayMode(DisplayMode* mode);
// Writes at most capacity modes and returns how many were written.
int ListDisplayModes(DisplayMode* modes, int capacity);
// Test seam: the desktop mode and list the two calls above give instead of the display's (a null
// desktop gives the display's again).
void SetDisplayModesForTest(const DisplayMode* desktop, const DisplayMode* modes, int count);

// A modal information box with an OK button.
void ShowMessageBox(WindowHandle owner, const char* title, const char* text);

}  // namespace host
