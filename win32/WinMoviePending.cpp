#include "win32/WinMovie.h"

int MovieGetState() { return 0; }  // not built yet
void MovieRequestStop() {}  // not built yet
void MovieService() {}  // not built yet
uint8_t MovieIsActive() { return 0; }  // not built yet
void MoviePauseGraph() {}  // not built yet
void MovieRunGraph() {}  // not built yet
bool MovieCopyLastFrame(host::GfxSurface*) { return false; }  // not built yet
