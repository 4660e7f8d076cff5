#pragma once
// Inside host/ only: the SDL window behind a window handle, for the graphics device.
#include "host/Window.h"

struct SDL_Window;

namespace host {

SDL_Window* SdlWindowOf(WindowHandle window);

}  // namespace host
