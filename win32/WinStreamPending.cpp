#include "win32/WinStream.h"

void WinStreamDriverLoad() {}  // not built yet
void WinStreamDriverRelease() {}  // not built yet
