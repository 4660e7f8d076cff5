#pragma once
// The glyph cache and the still picture drawn at the end of the game frame.

void WinGlyphFlush();
void WinStillDraw();
