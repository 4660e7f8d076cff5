#pragma once
// Inside host/ only: the SDL window behind a window handle, for the graphics device, and the
// video start that every kind of window needs.
#include "host/Window.h"

struct SDL_Window;

namespace host {

SDL_Window* SdlWindowOf(WindowHandle window);

// Starts the video and event subsystems once for the process; false when they cannot be had.
bool EnsureVideo();

// Queues the event of the main window's close box, as the window system sends it.
void PushMainWindowCloseRequest();

}  // namespace host
