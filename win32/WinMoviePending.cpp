#include "win32/WinMovie.h"

bool MovieCopyLastFrame(host::GfxSurface*) { return false; }  // not built yet
