#pragma once
// Text drawn into a picture, in the interface font: a TrueType file found by the build
// (DejaVu Sans), which the environment variable GRM3SE_FONT can replace.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Picture.h"

namespace host {

struct TextFont;

// The font file in use.
std::string TextFontPath();

// Opens the interface font at a size in points on a 96 dpi screen. Null when the file cannot be
// opened; the error then says which file and how to get it.
TextFont* OpenTextFont(int points, std::string* error);
void CloseTextFont(TextFont* font);

// The height of a line, and the average width of the letters A-Z and a-z, in pixels.
int TextLineHeight(const TextFont* font);
int TextAverageCharWidth(const TextFont* font);

// The size of a single line of UTF-8 text in pixels; 0, 0 for empty text.
void MeasureText(const TextFont* font, std::string_view text, int* width, int* height);

// The text broken into lines no wider than `width` pixels: at its line ends, then between words;
// a word wider than a line is broken after its last '/', '\\' or '-' that fits, else between
// letters. The blanks at a break are dropped.
std::vector<std::string> WrapText(const TextFont* font, std::string_view text, int width);

// Draws a single line with its top-left corner at (x, y), blended in the colour (0x00RRGGBB),
// only inside the clip rectangle.
void DrawText(Picture& picture, const TextFont* font, std::string_view text, int x, int y, uint32_t colour,
              const PictureRect& clip);

// Test seam: while set, every text drawn is also appended to the list.
struct DrawnText {
  std::string text;
  int x;
  int y;
  uint32_t colour;
};
void SetTextRecorder(std::vector<DrawnText>* recorder);

}  // namespace host
