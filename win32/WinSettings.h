#pragma once
// Display settings read by the rendering layer.

bool WinIsFullScreen();
// The floating copies of the client size, read by the device set-up and the mode search.
float WinGetRenderWidth();
float WinGetRenderHeight();
