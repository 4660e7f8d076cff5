#pragma once
// The texture entries of the VRAM texture manager: one picture each, in the terms of the
// emulated video memory, with its pixel and colour-table data in main memory.
#include <cstdint>

struct SVramTex {
  int16_t inUse;        // 1 taken from the table; -1 a free-standing entry
  int16_t index;        // number in the table, -1 for a free-standing entry
  int16_t pixelFormat;  // 0 32-bit, 1 24-bit, 2 16-bit, 19 8-bit indexed, 20 4-bit indexed
  int16_t base;
  int16_t bufferWidth;  // in 64-pixel units
  int16_t width;
  int16_t height;
  int16_t pages;
  const uint8_t* pixels;
  int16_t sharedClut;
  int16_t clutSlot;
  int16_t clutFormat;   // bits 0-6 the colours' format (0 32-bit, 2 16-bit), bit 7 linear order; -1 none
  int16_t clutBase;
  int16_t clutCount;
  int16_t clutWidth;
  int16_t clutHeight;
  int16_t clutPages;
  const uint8_t* clut;
  void* firstTransfer;
  int32_t transferCount;
  int32_t state;
  int32_t uploadKind;
  int16_t level;
  uint8_t pagesMarked;
};
