#pragma once
// Still pictures: a 24-bit BMP file of the picture folder, named after the movie table, shown
// as one textured quad over the right part of the screen by the status-file screen.
//
// The still table pairs disc file numbers 3275 to 3498 with the names "id5500.mpg" to
// "id6927.mpg" (139 pairs). It ships with the game data as the text file
// "data2/stilltable.txt": one "<number> <name>" pair per line, '#' starts a comment line.
#include <cstdint>

constexpr int STILL_ID_FIRST = 3275;
constexpr int STILL_ID_LAST = 3498;
constexpr int STILL_NAME_FIRST = 5500;
constexpr int STILL_NAME_LAST = 6927;
constexpr int STILL_TABLE_SIZE = 139;
constexpr int STILL_PIXELS_MAX = 65536;
constexpr const char* STILL_TABLE_NAME = "data2/stilltable.txt";

// Start-up: no picture, nothing shown; the still table is read again at the next load.
void WinStillInit();
// Reads the picture of the disc file number: "<program folder>mov/ipu/<name>" with "mpg"
// replaced by "bin". Only a BMP with a 40-byte information header and no compression is taken,
// and only 24-bit pixels are copied (rows back to back, bottom row first); a picture of more
// than 65,536 pixels, of no size, or whose pixels run past the file is refused (reported).
// Anything refused leaves the still as it was.
void WinStillLoad(int id);
void WinStillShow();
// Every game frame: the shown picture (uploaded again after a load) in Gs_ layer 23.
void WinStillDraw();
void WinStillRelease();

// What tests look at: the picture's size, the shown and reload flags and its pixels (blue,
// green, red, alpha).
struct WinStillState {
  int width;
  int height;
  bool shown;
  bool reload;
  const uint8_t* image;
};
WinStillState WinStillGetState();
// Pairs read from the table, and its lines that were refused.
int WinStillTableCount();
int WinStillTableRefusedCount();
