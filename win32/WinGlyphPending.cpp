#include "win32/WinGlyph.h"

void WinGlyphFlush() {}  // not built yet
void WinStillDraw() {}  // not built yet
