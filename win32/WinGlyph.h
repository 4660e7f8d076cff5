#pragma once
// The glyph cache: the 4-bit glyph bitmaps that the font draws become cells of three 256 x 256
// texture pages, and every draw queues one screen quad. The game frame draws the queue at its
// end; while a movie plays, the movie presenter takes the changed pages and the queue instead.
// The cache has no lock: the presenter's thread only runs while the game thread runs no frame.
#include <cstdint>

constexpr int WIN_GLYPH_PAGE_COUNT = 3;
constexpr int WIN_GLYPH_PAGE_SIZE = 256;
constexpr int WIN_GLYPH_ENTRY_COUNT = 243;
constexpr int WIN_GLYPH_QUEUE_SIZE = 512;
// The pixel format the cache takes: 4-bit, two pixels a byte, the left one in the low nibble.
constexpr int WIN_GLYPH_PSM_4BIT = 20;
// The 4096 x 4096 window of the glyph coordinates (12.4 fixed point) has the drawing area's
// top-left corner (512 x 256, centred on 2048) here.
constexpr int WIN_GLYPH_ORIGIN_X = 1792;
constexpr int WIN_GLYPH_ORIGIN_Y = 1920;

// Glyph cells are width x height pixels (1 to 256 each); the font sets them before each glyph.
void WinGlyphSetCellSize(int width, int height);

// Queues the glyph of the character `key` at the rectangle (12.4 window coordinates), writing its
// pixels into a cell first unless the key already has one. The CLUT holds 16 colours 0xAABBGGRR
// (alpha 0x80 is opaque); colour is 0xAABBGGRR as well. Only pixel format 20 with flag 0 is
// drawn. Nothing is queued once 512 glyphs wait.
void WinGlyphDraw(uint16_t key, int x0, int y0, int x1, int y1, uint32_t colour, int flag, const uint32_t* clut,
                  int pixelFormat, const uint8_t* pixels);

// End of the game frame: draws the queue unless a movie plays (the presenter takes it then).
void WinGlyphFlush();
// Uploads the changed pages, frees the cells not drawn since the last flush, draws the queued
// quads in Gs_ layer 23 and empties the queue.
void WinGlyphDrawQueue();

// What the movie presenter takes from the glyph cache while a movie plays.
struct WinGlyphWork {
  // Mode 0: a changed page.
  const uint8_t* image;  // 256 x 256 pixels, 4 bytes each: blue, green, red, alpha
  int size;
  int page;
  // Mode 1: a queued glyph, rectangles normalized to -1..1 (screen) and 0..1 (texture).
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  uint32_t color;  // 0xAARRGGBB
};
// Mode 0: the first changed page (it no longer counts as changed); false when none is changed
// (the cells not drawn since the last reset are then freed). Mode 1: takes the last queued glyph;
// false when the queue is empty.
bool WinGlyphTakeWork(int mode, WinGlyphWork* work);

// What tests look at: the queue's length, an entry's state (0 free, 1 drawn in an earlier frame,
// 2 requested this frame) and whether a page changed since its last upload.
int WinGlyphQueueLength();
int WinGlyphEntryState(int index);
bool WinGlyphPageChanged(int page);
// The texture key of a page (its image).
uintptr_t WinGlyphPageKey(int page);
// Empties the cache: every entry free, the pages blank and unchanged, the queue empty, no cell size.
void WinGlyphResetForTest();
