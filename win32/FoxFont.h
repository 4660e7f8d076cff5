#pragma once
// Glyph-table font files: a header, an ascending table of the glyphs' character codes and
// square 2-bit glyph bitmaps.
//
// Header, little-endian:
//   18  u8   (not used)
//   19  u8   glyph size n: glyphs are n x n pixels, n a multiple of 4
//   20  i32  bytes per glyph (n x n / 4)
//   24  i32  glyph count
//   32  i32  file size
//   36  i32  offset of the glyph bitmaps
//   40  count x u16  character codes, ascending; glyph i has code i of the table
// A bitmap row is n / 4 bytes of four pixels each, the leftmost in the top two bits.
#include <cstdint>

constexpr uint32_t FOX_HEADER_SIZE = 40;

// True when the header and everything it places lie inside the `size` bytes of the file: the
// lookup and unpacking below read only fonts that passed this check.
bool FoxCheckFont(const uint8_t* font, uint32_t size);

int FoxGlyphSize(const uint8_t* font);
int FoxBytesPerGlyph(const uint8_t* font);
int FoxGlyphCount(const uint8_t* font);
int FoxFileSize(const uint8_t* font);
int FoxBitmapOffset(const uint8_t* font);

// The glyph index of a character code, by binary search of the code table; -1 when absent.
int FoxFindGlyph(int code, const uint8_t* font);
// Widens `bytes` source bytes of four 2-bit pixels (the leftmost in the top bits) into two bytes
// of two 4-bit pixels each (the left one in the low nibble, values 0 to 3).
void FoxWidenPixels(const uint8_t* source, int bytes, uint8_t* output);
// Writes glyph `index` as n x n 4-bit pixels (two a byte, the left one in the low nibble, values
// 0 to 3): n x n / 2 bytes. False, writing nothing, for an index outside the font.
bool FoxUnpackGlyph(int index, uint8_t* output, const uint8_t* font);
