/*
 * Draws text into a small picture and checks its size, colour, clipping and recording, then asks
 * for a font file that is not there and reads the error. GRM3SE_FONT names the font file to open.
 */
#include "host/TextFont.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(TextFont, TextIsBlendedInItsColourInsideTheClip) {
  std::string error;
  host::TextFont* font = host::OpenTextFont(10, &error);
  ASSERT_NE(font, nullptr) << error;
  // 10 points on a 96 dpi screen: a line a little taller than 13 pixels.
  EXPECT_GE(host::TextLineHeight(font), 13);
  EXPECT_LE(host::TextLineHeight(font), 18);
  EXPECT_GT(host::TextAverageCharWidth(font), 4);
  int width = 0;
  int height = 0;
  host::MeasureText(font, "88", &width, &height);
  EXPECT_GT(width, 8);
  EXPECT_EQ(height, host::TextLineHeight(font));

  // Back colour and ink each have equal red and green, 0 and 0 or 250 and 250, so a mix of them in
  // any proportion keeps the two equal.
  constexpr uint32_t kBack = host::PixelColour(0, 0, 255);
  constexpr uint32_t kInk = host::PixelColour(0xFA, 0xFA, 0xFA);
  host::Picture picture(40, 20, kBack);
  std::vector<host::DrawnText> drawn;
  host::SetTextRecorder(&drawn);
  // Full blocks give solid ink. They start at column 2 and the clip ends before column 8, so at
  // most six columns can be inked, while the recorder still gets the whole text.
  host::DrawText(picture, font, "\u2588\u2588\u2588", 2, 2, kInk, {0, 0, 8, 20});
  host::SetTextRecorder(nullptr);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "\u2588\u2588\u2588");
  EXPECT_EQ(drawn[0].colour, kInk);
  int full = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.At(x, y);
      if (x >= 8) {
        EXPECT_EQ(p, kBack) << "outside the clip at " << x << "," << y;
      }
      full += p == kInk ? 1 : 0;
      // Edges are a mix of the two colours, never anything else.
      EXPECT_EQ(host::PixelRed(p), host::PixelGreen(p));
    }
  }
  EXPECT_GT(full, 0);
  host::CloseTextFont(font);
}

TEST(TextFont, AMissingFontFileIsNamedWithItsRemedy) {
  setenv("GRM3SE_FONT", "/no/such/font.ttf", 1);
  std::string error;
  EXPECT_EQ(host::OpenTextFont(10, &error), nullptr);
  unsetenv("GRM3SE_FONT");
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

}  // namespace
