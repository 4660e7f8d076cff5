#pragma once
// The program entry, the single-instance check and the ordered shutdown.
#include "host/Window.h"

// Exit statuses of a start that does not reach the frame loop.
constexpr int WIN_EXIT_ANOTHER_INSTANCE = -1;  // another copy runs, or the program path is unknown
constexpr int WIN_EXIT_START_FAILED = 1;       // reported with one line on the standard error stream

// Returns WIN_EXIT_ANOTHER_INSTANCE when another instance runs or the program path cannot be
// read, WIN_EXIT_START_FAILED when the instance lock file or the main window cannot be made,
// else the frame loop's result (0).
int WinMain();
// Everything of the start after the single-instance check, up to the first frame: the process-wide
// objects, the program folder as the current folder, the settings, the main window, the devices
// and the game's initialisation. 0 when the frame loop may run, else WIN_EXIT_START_FAILED (reported).
int WinStartGame();
// 0 when this is the only instance; -1 when the program path cannot be read; EWOULDBLOCK when
// another instance holds the lock; another error number when the lock file cannot be made.
int WinCheckSingleInstance();
// The destroy message of the main window: stop a movie, hide, wait for the movie thread,
// release everything (WinShutdown) and post the quit message.
void WinOnDestroy(host::WindowHandle window);
// Releases the stream driver, the sound banks, the sound device, the controllers and the
// graphics device, in that order.
void WinShutdown(host::WindowHandle window);
