/*
 * Reads glyph-table fonts in place. FoxFindGlyph turns a character code into an index, which
 * FoxUnpackGlyph expands to 4-bit pixels. Neither knows the buffer's size, so FoxCheckFont has to
 * accept the font first.
 */
#include "win32/FoxFont.h"

#include "low/LittleEndian.h"

int FoxGlyphSize(const uint8_t* font) { return font[19]; }
int FoxBytesPerGlyph(const uint8_t* font) { return ReadI32LE(font + 20); }
int FoxGlyphCount(const uint8_t* font) { return ReadI32LE(font + 24); }
int FoxFileSize(const uint8_t* font) { return ReadI32LE(font + 32); }
int FoxBitmapOffset(const uint8_t* font) { return ReadI32LE(font + 36); }

bool FoxCheckFont(const uint8_t* font, uint32_t size) {
  if (font == nullptr || size < FOX_HEADER_SIZE) return false;
  const int n = FoxGlyphSize(font);
  // 64-bit, so that count * stride below cannot overflow.
  const int64_t stride = FoxBytesPerGlyph(font);
  const int64_t count = FoxGlyphCount(font);
  const int64_t fileSize = FoxFileSize(font);
  const int64_t bitmaps = FoxBitmapOffset(font);
  // Two bits a pixel make n * n / 4 bytes, so n = 16 needs a stride of at least 64. The count
  // limit is the number of distinct 16-bit codes.
  if (n <= 0 || n % 4 != 0 || stride < n * n / 4 || count <= 0 || count > 0x10000) return false;
  if (fileSize > size || FOX_HEADER_SIZE + count * 2 > size) return false;
  return bitmaps >= 0 && bitmaps + count * stride <= size;
}

int FoxFindGlyph(int code, const uint8_t* font) {
  if (code < 0 || code > 0xFFFF) return -1;
  int low = 0;
  int high = FoxGlyphCount(font) - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int found = ReadU16LE(font + FOX_HEADER_SIZE + middle * 2);
    if (found == code) return middle;
    if (found < code) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

void FoxWidenPixels(const uint8_t* source, int bytes, uint8_t* output) {
  for (int i = 0; i < bytes; ++i) {
    const uint8_t b = source[i];
    // For 0x1B, pixels 0, 1, 2, 3, the two output bytes are 0x10 and 0x32.
    output[2 * i] = static_cast<uint8_t>((b >> 6 & 3) | (b >> 4 & 3) << 4);
    output[2 * i + 1] = static_cast<uint8_t>((b >> 2 & 3) | (b & 3) << 4);
  }
}

bool FoxUnpackGlyph(int index, uint8_t* output, const uint8_t* font) {
  if (index < 0 || index >= FoxGlyphCount(font)) return false;
  const int n = FoxGlyphSize(font);
  // Steps by the header's stride, which may exceed the pixel bytes read.
  const uint8_t* source = font + FoxBitmapOffset(font) + static_cast<int64_t>(index) * FoxBytesPerGlyph(font);
  FoxWidenPixels(source, n * n / 4, output);
  return true;
}
