#pragma once
// Writes font files. Glyphs are either empty or solid (every pixel of one value); the layouts are the
// three font formats: Shift-JIS glyph tables, UTF-8 fonts with a two-level character table, and
// glyph-table (".fox") fonts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

// A Shift-JIS font of description 0: 7,896 glyphs of 20 x 20 2-bit pixels (100 bytes each, four
// pixels a byte, the leftmost in the top bits). The listed glyph indices are solid with `value`
// (0..3). `size` cuts or pads the file.
std::vector<uint8_t> WriteSjisFont(const std::vector<int>& solidGlyphs, uint8_t value = 3,
                                   std::optional<size_t> size = std::nullopt);

// A drawn glyph of the Shift-JIS font: 20 x 20 pixels of 0..3, row by row from the top.
constexpr int SJIS_GLYPH_SIZE = 20;
struct SjisGlyph {
  int index;
  std::array<uint8_t, SJIS_GLYPH_SIZE * SJIS_GLYPH_SIZE> pixels;
};
// The Shift-JIS font with the given glyphs drawn, every other glyph empty.
std::vector<uint8_t> WriteSjisFont(const std::vector<SjisGlyph>& glyphs);
// The glyph a single byte 0x20..0x7E (ASCII) is drawn with: the font draws these bytes with the
// half-width glyphs of JIS row 9, one after another from the space on.
int SjisSingleByteGlyph(uint8_t byte);

// A UTF-8 font with a character table: the first 256 bytes give each high byte a page (1, 2, ...
// in order of first use), the 16-bit entry ((page << 8) | low byte) - 128 holds the glyph index
// + 1; the glyphs follow at headerUnits x 512 + 256, rows of whole bytes of 1-bit pixels (the
// leftmost in the top bit). The defaults are description 1's.
struct TableFontSpec {
  int headerUnits = 3;
  int glyphCount = 197;
  int stride = 112;
  int cellWidth = 28;
  int cellHeight = 28;
  std::vector<std::pair<int, int>> characters;  // character, glyph index
  std::vector<int> solidGlyphs;
  std::optional<size_t> size;
};
std::vector<uint8_t> WriteTableFont(const TableFontSpec& spec);

// A glyph-table font: the 40-byte header, the ascending character codes and the n x n 2-bit
// glyphs (n / 4 bytes a row). Header fields can be made to lie about the data.
struct FoxFontSpec {
  int glyphSize = 28;
  std::vector<int> codes;
  std::vector<int> solidGlyphs;
  std::optional<int32_t> bytesPerGlyphField;
  std::optional<int32_t> countField;
  std::optional<int32_t> fileSizeField;
  std::optional<int32_t> bitmapOffsetField;
  std::optional<size_t> size;
};
std::vector<uint8_t> WriteFoxFont(const FoxFontSpec& spec);

// A numbered data file of the installation: "data2/<name>", listed in "data2/filetable.txt".
struct DataFile {
  int number;
  std::string name;
  std::vector<uint8_t> bytes;
};

}  // namespace formats
