#include "win32/WinFrame.h"

bool WinIsAppActive() { return true; }  // not built yet
bool WinIsQuitRequested() { return false; }  // not built yet
