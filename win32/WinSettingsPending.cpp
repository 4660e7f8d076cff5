#include "win32/WinSettings.h"

float WinGetRenderWidth() { return 640.0f; }   // not built yet
float WinGetRenderHeight() { return 480.0f; }  // not built yet
