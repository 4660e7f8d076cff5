#include "win32/WinMovie.h"

int MovieGetState() { return 0; }  // not built yet
