/*
 * Owns the program's window on SDL and the message queue behind it. A loop calls
 * PeekWindowMessage, which first turns waiting SDL events into messages at the back of the queue
 * that posted messages also use, then takes the front one; DispatchWindowMessage passes that to
 * the window procedure. Sent messages skip the queue and run the procedure directly. SDL events go
 * only to the window held in gMainWindow. Video starts on demand through EnsureVideo, so creating
 * a window or asking for display modes needs no earlier call.
 */
#include "host/Window.h"

#include "host/WindowSdl.h"

#include <SDL.h>

#include <deque>
#include <string>

namespace host {

struct WindowState {
  SDL_Window* sdl = nullptr;
  WindowProc proc = nullptr;
  std::string title;
  bool fullScreen = false;
};

namespace {

std::deque<Message> gQueue;
// The first window created while this is null takes the role. A further window gets no system
// events, and destroying this one promotes no other.
WindowState* gMainWindow = nullptr;
std::string gWindowError;  // why the last window could not be made
// Alt pressed and released with no other key between opens the window menu, as F10 does.
bool gAltAlone = false;

void Push(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2) {
  gQueue.push_back(Message{window, id, param1, param2});
}

// Turns the system's pending events into messages for the main window.
void TranslateSystemEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // Without a main window the events are still drained, so old ones do not reach a window
    // created later.
    if (gMainWindow == nullptr) {
      continue;
    }
    switch (event.type) {
      case SDL_QUIT:
        // A termination request from outside the window behaves like its close box.
        Push(gMainWindow, MSG_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT:
        // Events that belong to another SDL window are ignored.
        if (event.window.windowID != SDL_GetWindowID(gMainWindow->sdl)) {
          break;
        }
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Push(gMainWindow, MSG_CLOSE, 0, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Push(gMainWindow, MSG_ACTIVATE, 1, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Push(gMainWindow, MSG_ACTIVATE, 0, 0);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            Push(gMainWindow, MSG_PAINT, 0, 0);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, so holding F10 down gives one menu command.
        if (event.key.repeat != 0) {
          break;
        }
        // Decided anew by each key press: Alt followed by X leaves it false, and releasing Alt
        // then opens nothing.
        gAltAlone = event.key.keysym.scancode == SDL_SCANCODE_LALT || event.key.keysym.scancode == SDL_SCANCODE_RALT;
        if (event.key.keysym.scancode == SDL_SCANCODE_F10) {
          Push(gMainWindow, MSG_SYSTEM_COMMAND, SYSTEM_COMMAND_KEY_MENU, 0);
        }
        break;
      case SDL_KEYUP:
        if (gAltAlone &&
            (event.key.keysym.scancode == SDL_SCANCODE_LALT || event.key.keysym.scancode == SDL_SCANCODE_RALT)) {
          Push(gMainWindow, MSG_SYSTEM_COMMAND, SYSTEM_COMMAND_KEY_MENU, 0);
        }
        // The release of any key clears it: with X already held, pressing Alt, releasing X and
        // then releasing Alt opens no menu.
        gAltAlone = false;
        break;
      default:
        break;
    }
  }
}

}  // namespace

SDL_Window* SdlWindowOf(WindowHandle window) { return window ? window->sdl : nullptr; }

// Goes through SDL's own queue, so the request takes the same path as a real click: it becomes
// MSG_CLOSE at the next PeekWindowMessage, not at once. Does nothing without a main window.
void PushMainWindowCloseRequest() {
  if (gMainWindow == nullptr) return;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(gMainWindow->sdl);
  SDL_PushEvent(&event);
}

WindowHandle CreateMainWindow(const char* title, int clientWidth, int clientHeight, WindowProc proc) {
  SDL_Window* sdl = EnsureVideo() ? SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                     clientWidth, clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL)
                                  : nullptr;
  if (sdl == nullptr) {
    // Copied, because a later SDL error overwrites the text SDL_GetError returns.
    gWindowError = SDL_GetError();
    return nullptr;
  }
  auto* window = new WindowState{sdl, proc, title ? title : "", false};
  if (gMainWindow == nullptr) {
    gMainWindow = window;
  }
  return window;
}

const char* MainWindowError() { return gWindowError.c_str(); }

// Frees the window without sending MSG_DESTROY; null is ignored.
void DestroyMainWindow(WindowHandle window) {
  if (window == nullptr) {
    return;
  }
  // Messages still queued for this window would make DispatchWindowMessage follow a freed pointer.
  // A quit message has a null window and stays in the queue.
  std::erase_if(gQueue, [window](const Message& m) { return m.window == window; });
  if (gMainWindow == window) {
    gMainWindow = nullptr;
  }
  SDL_DestroyWindow(window->sdl);
  delete window;
}

void ShowMainWindow(WindowHandle window, bool show) {
  if (window == nullptr) {
    return;
  }
  if (show) {
    SDL_ShowWindow(window->sdl);
  } else {
    SDL_HideWindow(window->sdl);
  }
}

bool IsMainWindowVisible(WindowHandle window) {
  return window != nullptr && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

void SetClientSize(WindowHandle window, int clientWidth, int clientHeight) {
  if (window == nullptr) {
    return;
  }
  // In full screen the size comes from the window's display mode, so that is changed along with
  // the window size. Refresh rate and format stay 0, which leaves them to SDL.
  if (window->fullScreen) {
    SDL_DisplayMode mode{};
    mode.w = clientWidth;
    mode.h = clientHeight;
    SDL_SetWindowDisplayMode(window->sdl, &mode);
  }
  SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
}

// A null window gives 0, 0, and either output pointer may be null.
void GetClientSize(WindowHandle window, int* clientWidth, int* clientHeight) {
  int w = 0;
  int h = 0;
  if (window != nullptr) {
    SDL_GetWindowSize(window->sdl, &w, &h);
  }
  if (clientWidth) *clientWidth = w;
  if (clientHeight) *clientHeight = h;
}

void SetFullScreen(WindowHandle window, bool fullScreen) {
  if (window == nullptr || window->fullScreen == fullScreen) {
    return;
  }
  // The mode is set before the switch, so that the display takes the current client size: a 640 by
  // 480 window asks for a 640 by 480 mode.
  if (fullScreen) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    SDL_DisplayMode mode{};
    mode.w = w;
    mode.h = h;
    SDL_SetWindowDisplayMode(window->sdl, &mode);
  }
  SDL_SetWindowFullscreen(window->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
  window->fullScreen = fullScreen;
}

bool IsFullScreen(WindowHandle window) { return window != nullptr && window->fullScreen; }

void ActivateMainWindow(WindowHandle window) {
  if (window == nullptr) {
    return;
  }
  SDL_RaiseWindow(window->sdl);
}

bool IsMainWindowActive(WindowHandle window) {
  if (window == nullptr) {
    return false;
  }
  const Uint32 flags = SDL_GetWindowFlags(window->sdl);
  // Headless drivers have no other window to give the focus to, and never report it: there the
  // shown window counts as the active one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    return (flags & SDL_WINDOW_SHOWN) != 0;
  }
  return (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
}

const char* GetWindowTitle(WindowHandle window) { return window ? window->title.c_str() : ""; }

void PostWindowMessage(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2) {
  Push(window, id, param1, param2);
}

// The message has no window, so DispatchWindowMessage does nothing with it: the loop itself must
// look for MSG_QUIT and read the exit code from param1.
void PostQuitMessage(int exitCode) { Push(nullptr, MSG_QUIT, static_cast<uintptr_t>(exitCode), 0); }

// Gives 0 when there is no window or it has no procedure.
intptr_t SendWindowMessage(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2) {
  if (window == nullptr || window->proc == nullptr) {
    return 0;
  }
  return window->proc(window, id, param1, param2);
}

bool PeekWindowMessage(Message* message) {
  // Done before the empty test, so an event that has just arrived is returned by this call. It
  // still queues behind messages posted earlier.
  TranslateSystemEvents();
  if (gQueue.empty()) {
    return false;
  }
  *message = gQueue.front();
  gQueue.pop_front();
  return true;
}

intptr_t DispatchWindowMessage(const Message& message) {
  if (message.window == nullptr) {
    return 0;
  }
  return SendWindowMessage(message.window, message.id, message.param1, message.param2);
}

// Returns 0 for every message. On MSG_CLOSE the window's procedure is entered again with
// MSG_DESTROY before this returns, so a procedure that passes MSG_CLOSE on must allow for that
// nested call.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t id, uintptr_t param1, intptr_t) {
  switch (id) {
    case MSG_CLOSE:
      // Closing without a handler of its own ends the window's life.
      SendWindowMessage(window, MSG_DESTROY, 0, 0);
      return 0;
    case MSG_SYSTEM_COMMAND:
      return 0;
    default:
      (void)param1;
      return 0;
  }
}

namespace {

bool gTestModesSet = false;
DisplayMode gTestDesktop{};
DisplayMode gTestModes[16]{};
int gTestModeCount = 0;

}  // namespace

// Copies what it is given, so the caller's arrays need not outlive the call. At most 16 modes are
// kept: a count of 20 stores the first 16.
void SetDisplayModesForTest(const DisplayMode* desktop, const DisplayMode* modes, int count) {
  gTestModesSet = desktop != nullptr;
  gTestDesktop = desktop != nullptr ? *desktop : DisplayMode{};
  gTestModeCount = 0;
  for (int i = 0; gTestModesSet && i < count && i < 16; ++i) gTestModes[gTestModeCount++] = modes[i];
}

// On false the output is left untouched.
bool GetDesktopDisplayMode(DisplayMode* mode) {
  if (gTestModesSet) {
    *mode = gTestDesktop;
    return true;
  }
  if (!EnsureVideo()) {
    return false;
  }
  // SDL counts only the colour bits of a format, so 32-bit XRGB8888 reports 24. That is why the
  // test for it below is 24 or more; a smaller depth gives pixel format 0.
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    return false;
  }
  *mode = DisplayMode{static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                      static_cast<uint32_t>(desktop.refresh_rate),
                      SDL_BITSPERPIXEL(desktop.format) >= 24 ? PIXEL_FORMAT_XRGB8888 : 0u};
  return true;
}

int ListDisplayModes(DisplayMode* modes, int capacity) {
  if (gTestModesSet) {
    int written = 0;
    for (; written < gTestModeCount && written < capacity; ++written) modes[written] = gTestModes[written];
    return written;
  }
  if (!EnsureVideo()) {
    return 0;
  }
  const int available = SDL_GetNumDisplayModes(0);
  int written = 0;
  // A mode that cannot be read is skipped without leaving a gap in the output. SDL reports failure
  // as a negative count, which gives an empty list.
  for (int i = 0; i < available && written < capacity; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) {
      continue;
    }
    modes[written++] = DisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                   static_cast<uint32_t>(mode.refresh_rate),
                                   SDL_BITSPERPIXEL(mode.format) >= 24 ? PIXEL_FORMAT_XRGB8888 : 0u};
  }
  return written;
}

void ShowMessageBox(WindowHandle owner, const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, owner ? owner->sdl : nullptr);
}

// Cheap to call again once video runs. After a failed start the next call tries again.
bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    return true;
  }
  // Ctrl+C and SIGTERM end the process as they do any other program, rather than arriving as a
  // close request that waits on the quit prompt.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return false;
  }
  // Keep the GL library loaded for the life of the process: the windows come and go with
  // device changes, and unloading it each time only slows those changes down.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

}  // namespace host
