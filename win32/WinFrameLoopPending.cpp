#include "win32/WinFrameLoop.h"

uint32_t WinGetGameFrameCount() { return 0; }  // not built yet
