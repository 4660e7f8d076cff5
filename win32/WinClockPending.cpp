#include "win32/WinClock.h"

long WinClock() { return 0; }  // not built yet
void WinRunFrameHook() {}  // not built yet
