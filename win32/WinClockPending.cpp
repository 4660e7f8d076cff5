#include "win32/WinClock.h"

// not built yet
int McClockRead(uint8_t*) { return 0; }
