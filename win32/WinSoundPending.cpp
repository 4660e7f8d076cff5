#include "win32/WinSound.h"

bool WinSoundInit() { return false; }  // not built yet
void WinSoundRelease() {}  // not built yet
void WinSeReleaseAll() {}  // not built yet
