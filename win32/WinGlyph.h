#pragma once
// The glyph cache and the still picture drawn at the end of the game frame.
#include <cstdint>

void WinGlyphFlush();
void WinStillDraw();

// What the movie presenter takes from the glyph cache while a movie plays.
struct WinGlyphWork {
  // Mode 0: a dirty page.
  const uint8_t* image;  // 256 x 256 pixels, 4 bytes each: blue, green, red, alpha
  int size;
  int page;
  // Mode 1: a queued glyph, rectangles normalized to -1..1 (screen) and 0..1 (texture).
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  uint32_t color;  // 0xAARRGGBB
};
// Mode 0: the first dirty page (its dirty flag cleared); false when none is dirty (the entries'
// end-of-frame reset is then done). Mode 1: the last queued glyph; false when the queue is empty.
bool WinGlyphTakeWork(int mode, WinGlyphWork* work);
