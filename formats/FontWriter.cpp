/*
 * Builds font files in memory from short descriptions, computing the offsets and bit packing of
 * three layouts. Each writer sizes a zeroed buffer, fills header or tables where the layout has
 * them, then draws the requested glyphs. Glyph indices are used unchecked, so they must lie inside
 * the font. A requested size is applied last, when offsets and fields are already written.
 */
#include "formats/FontWriter.h"

#include <algorithm>

#include "high/text/CFont.h"
#include "low/LittleEndian.h"
#include "win32/WinAfs.h"

namespace formats {

namespace {

void Resize(std::vector<uint8_t>& file, std::optional<size_t> size) {
  if (size.has_value()) file.resize(*size, 0);
}

}  // namespace

std::vector<uint8_t> WriteSjisFont(const std::vector<int>& solidGlyphs, uint8_t value, std::optional<size_t> size) {
  constexpr size_t kGlyphs = 7896;
  constexpr size_t kStride = 100;
  std::vector<uint8_t> file(kGlyphs * kStride, 0);
  // Multiplying by 0x55 copies the 2-bit value into all four pixels of a byte: 2 gives 0xAA, 3
  // gives 0xFF.
  const auto byte = static_cast<uint8_t>((value & 3) * 0x55);
  for (int glyph : solidGlyphs) {
    std::fill_n(file.begin() + static_cast<ptrdiff_t>(glyph * kStride), kStride, byte);
  }
  Resize(file, size);
  return file;
}

std::vector<uint8_t> WriteSjisFont(const std::vector<SjisGlyph>& glyphs) {
  std::vector<uint8_t> file = WriteSjisFont(std::vector<int>{});
  constexpr int kRowBytes = SJIS_GLYPH_SIZE / 4;
  constexpr size_t kStride = 100;
  for (const SjisGlyph& glyph : glyphs) {
    uint8_t* out = &file[static_cast<size_t>(glyph.index) * kStride];
    for (int row = 0; row < SJIS_GLYPH_SIZE; ++row) {
      for (int x = 0; x < SJIS_GLYPH_SIZE; ++x) {
        const uint8_t value = glyph.pixels[static_cast<size_t>(row * SJIS_GLYPH_SIZE + x)] & 3;
        // The leftmost pixel takes the top bits: x = 5 in row 2 goes to byte 11, shifted by 4.
        // Since bits are ORed in, an index listed twice merges both drawings.
        out[row * kRowBytes + x / 4] |= static_cast<uint8_t>(value << (6 - 2 * (x % 4)));
      }
    }
  }
  return file;
}

// 0x21 gives 752, the first cell of row 9, and 0x41 gives 784.
int SjisSingleByteGlyph(uint8_t byte) {
  constexpr int kRow9 = 8 * 94;  // rows of 94 cells from row 1
  return kRow9 + (byte - 0x21);
}

std::vector<uint8_t> WriteTableFont(const TableFontSpec& spec) {
  const size_t glyphStart = static_cast<size_t>(spec.headerUnits) * 512 + 256;
  std::vector<uint8_t> file(glyphStart + static_cast<size_t>(spec.glyphCount) * spec.stride, 0);
  int pages = 0;
  for (const auto& [character, glyph] : spec.characters) {
    uint8_t& page = file[static_cast<size_t>(character >> 8)];
    // Pages count from 1 because 0 means not yet assigned. Page p ends at 512 * p + 256, so
    // headerUnits is also the number of pages that fit before the glyphs.
    if (page == 0) page = static_cast<uint8_t>(++pages);
    // If 0x41 is the first character, its page is 1 and its entry is at (0x141 - 128) * 2 = 386.
    const size_t entry = static_cast<size_t>(((page << 8) | (character & 0xFF)) - 128) * 2;
    WriteU16LE(&file[entry], static_cast<uint16_t>(glyph + 1));
  }
  const int rowBytes = (spec.cellWidth + 7) / 8;
  for (int glyph : spec.solidGlyphs) {
    uint8_t* g = &file[glyphStart + static_cast<size_t>(glyph) * spec.stride];
    for (int row = 0; row < spec.cellHeight; ++row) {
      for (int x = 0; x < spec.cellWidth; ++x) g[row * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  Resize(file, spec.size);
  return file;
}

std::vector<uint8_t> WriteFoxFont(const FoxFontSpec& spec) {
  const int n = spec.glyphSize;
  const auto count = static_cast<int32_t>(spec.codes.size());
  const int32_t bytesPerGlyph = n * n / 4;
  // Rounds up to a multiple of 16: three codes end at 46, so the bitmaps start at 48.
  const int32_t bitmaps = (40 + count * 2 + 15) & ~15;
  std::vector<uint8_t> file(static_cast<size_t>(bitmaps + count * bytesPerGlyph), 0);
  file[19] = static_cast<uint8_t>(n);
  WriteU32LE(&file[20], static_cast<uint32_t>(spec.bytesPerGlyphField.value_or(bytesPerGlyph)));
  WriteU32LE(&file[24], static_cast<uint32_t>(spec.countField.value_or(count)));
  WriteU32LE(&file[32], static_cast<uint32_t>(spec.fileSizeField.value_or(static_cast<int32_t>(file.size()))));
  WriteU32LE(&file[36], static_cast<uint32_t>(spec.bitmapOffsetField.value_or(bitmaps)));
  for (int32_t i = 0; i < count; ++i) WriteU16LE(&file[40 + 2 * i], static_cast<uint16_t>(spec.codes[i]));
  for (int glyph : spec.solidGlyphs) {
    std::fill_n(file.begin() + bitmaps + glyph * bytesPerGlyph, bytesPerGlyph, 0xFF);
  }
  Resize(file, spec.size);
  return file;
}

}  // namespace formats
