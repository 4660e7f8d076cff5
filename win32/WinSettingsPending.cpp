#include "win32/WinSettings.h"

bool WinIsFullScreen() { return false; }         // not built yet
float WinGetRenderWidth() { return 640.0f; }   // not built yet
float WinGetRenderHeight() { return 480.0f; }  // not built yet
