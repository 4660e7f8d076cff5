#include "win32/WinClock.h"

void WinRunFrameHook() {}  // not built yet
