#pragma once
// The program entry, the single-instance check and the ordered shutdown.
#include "host/Window.h"

// Returns -1 when another instance runs or the program path cannot be read, 0 when the main
// window cannot be created, else the frame loop's result (0).
int WinMain();
// 0 when this is the only instance, else non-zero.
int WinCheckSingleInstance();
// The destroy message of the main window: stop a movie, hide, wait for the movie thread,
// release everything (WinShutdown) and post the quit message.
void WinOnDestroy(host::WindowHandle window);
// Releases the stream driver, the sound banks, the sound device, the controllers and the
// graphics device, in that order.
void WinShutdown(host::WindowHandle window);
