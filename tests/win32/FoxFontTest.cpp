/*
 * Tests the reader of a bitmap font format on fonts built in memory by a writer. The header check
 * decides whether a buffer can be used, the accessors read its fields, the search turns a
 * character code into a glyph index, and unpacking turns that index into pixels. The last test
 * spoils one header field or size at a time to show what the check refuses.
 */
#include "win32/FoxFont.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/LittleEndian.h"
#include "formats/FontWriter.h"

namespace {

TEST(FoxFont, TheHeaderGivesSizeStrideCountFileSizeAndBitmaps) {
  formats::FoxFontSpec spec;
  spec.glyphSize = 28;
  spec.codes = {0x41, 0x42, 0x104};
  const std::vector<uint8_t> font = formats::WriteFoxFont(spec);
  ASSERT_TRUE(FoxCheckFont(font.data(), static_cast<uint32_t>(font.size())));
  EXPECT_EQ(FoxGlyphSize(font.data()), 28);
  // A glyph has 28 x 28 pixels of two bits each: 784 * 2 / 8 = 196 bytes.
  EXPECT_EQ(FoxBytesPerGlyph(font.data()), 196);
  EXPECT_EQ(FoxGlyphCount(font.data()), 3);
  EXPECT_EQ(FoxFileSize(font.data()), static_cast<int>(font.size()));
  EXPECT_EQ(FoxBitmapOffset(font.data()), 48);
}

TEST(FoxFont, TheCodeSearchFindsListedCodesOnly) {
  formats::FoxFontSpec spec;
  spec.glyphSize = 8;
  spec.codes = {0x20, 0x41, 0x42, 0x104, 0x2000};
  const std::vector<uint8_t> font = formats::WriteFoxFont(spec);
  struct Case {
    int code;
    int index;
  };
  // The index is the position in the ascending code list. The misses cover a gap, a code below the
  // first, one above the last, a negative code and one too big for 16 bits.
  const Case cases[] = {{0x20, 0}, {0x41, 1}, {0x42, 2}, {0x104, 3}, {0x2000, 4},
                        {0x43, -1}, {0x1F, -1}, {0x2001, -1}, {-1, -1}, {0x10000, -1}};
  for (const Case& c : cases) EXPECT_EQ(FoxFindGlyph(c.code, font.data()), c.index) << std::hex << c.code;
}

TEST(FoxFont, UnpackingWidensTwoBitPixelsToNibblesLeftPixelLow) {
  formats::FoxFontSpec spec;
  spec.glyphSize = 4;
  spec.codes = {'A', 'B'};
  std::vector<uint8_t> font = formats::WriteFoxFont(spec);
  const int bitmaps = FoxBitmapOffset(font.data());
  // Glyph 1, first row: pixels 3, 2, 1, 0.
  font[static_cast<size_t>(bitmaps + 4)] = 0xE4;
  // Four by four pixels at four bits each fill exactly these 8 bytes.
  uint8_t out[8] = {};
  ASSERT_TRUE(FoxUnpackGlyph(1, out, font.data()));
  // The byte 0xE4 is 11 10 01 00 in binary, with the leftmost pixel in the top bits. Pixels 3 and
  // 2 become 0x23 and pixels 1 and 0 become 0x01, as the left pixel of each pair takes the low
  // nibble.
  EXPECT_EQ(out[0], 0x23);
  EXPECT_EQ(out[1], 0x01);
  EXPECT_EQ(out[2], 0x00);
  EXPECT_FALSE(FoxUnpackGlyph(2, out, font.data()));
  EXPECT_FALSE(FoxUnpackGlyph(-1, out, font.data()));
}

TEST(FoxFont, AHeaderThatPlacesAnythingPastTheFileIsRefused) {
  formats::FoxFontSpec good;
  good.glyphSize = 8;
  good.codes = {1, 2, 3};
  struct Case {
    const char* name;
    formats::FoxFontSpec spec;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the good font, so it is refused for its own change
  // alone.
  auto add = [&](const char* name, auto change) {
    formats::FoxFontSpec s = good;
    change(s);
    cases.push_back({name, s});
  };
  add("shorter than the header", [](formats::FoxFontSpec& s) { s.size = 39; });
  add("code table past the end", [](formats::FoxFontSpec& s) { s.countField = 100000; });
  add("bitmaps past the end", [](formats::FoxFontSpec& s) { s.bitmapOffsetField = 1000; });
  add("a negative bitmap offset", [](formats::FoxFontSpec& s) { s.bitmapOffsetField = -16; });
  // An 8 x 8 glyph needs 64 * 2 / 8 = 16 bytes, so a stride of 15 is one too few.
  add("glyphs larger than their stride", [](formats::FoxFontSpec& s) { s.bytesPerGlyphField = 15; });
  add("a file size beyond the file", [](formats::FoxFontSpec& s) { s.fileSizeField = 1000; });
  // The whole font is 48 + 3 * 16 = 96 bytes, and 95 cuts one byte from the third glyph.
  add("the last glyph cut", [](formats::FoxFontSpec& s) { s.size = 48 + 3 * 16 - 1; });
  add("a glyph size not a multiple of four", [](formats::FoxFontSpec& s) { s.glyphSize = 6; });
  add("no glyphs", [](formats::FoxFontSpec& s) { s.countField = 0; });
  for (const Case& c : cases) {
    const std::vector<uint8_t> font = formats::WriteFoxFont(c.spec);
    EXPECT_FALSE(FoxCheckFont(font.data(), static_cast<uint32_t>(font.size()))) << c.name;
  }
  const std::vector<uint8_t> font = formats::WriteFoxFont(good);
  EXPECT_TRUE(FoxCheckFont(font.data(), static_cast<uint32_t>(font.size())));
}

}  // namespace
