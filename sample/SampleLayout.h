#pragma once
// Pieces of the sample's screen layouts: pictures of two colours with words in the sample's
// letters, and layout models of quads placed in layout units (the 512 x 448 drawing area about
// its centre, y up).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ModelWriter.h"

namespace sample {

// Colour indices of a sample picture.
enum : uint8_t { SAMPLE_CLEAR = 0, SAMPLE_INK = 1, SAMPLE_PANEL = 2 };

// Where a picture or a line of words lies, in layout units: left, bottom, right, top.
struct SampleBox {
  float left;
  float bottom;
  float right;
  float top;
};

// A picture of width x height colour indices (clear, white ink, a panel colour).
struct SamplePicture {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  SamplePicture(int w, int h, uint8_t fill = SAMPLE_CLEAR) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
  // Writes `text` in ink from (x, y), its letter pixels `scale` texels square, letters 6 apart.
  void Write(int x, int y, const std::string& text, int scale);
  void Fill(int left, int top, int right, int bottom, uint8_t index);
};

// The digit sheets of the display and the result screen: digit d in the 24 x 40 cell from
// (24 (d mod 5), 40 (d div 5)), the cells the screens move their digits' windows to; the letters'
// pixels 4 texels square.
constexpr int SAMPLE_DIGIT_CELL_WIDTH = 24;
constexpr int SAMPLE_DIGIT_CELL_HEIGHT = 40;
constexpr int SAMPLE_DIGIT_SCALE = 4;
// Writes `letter` centred in the digit-sized cell from (left, top).
void SampleWriteInCell(SamplePicture* picture, int left, int top, char letter);
// Writes the ten digits into their cells.
void SampleWriteDigitCells(SamplePicture* picture);

// A texture package of the picture: 8 bits a texel, its table clear, white and the panel colour
// (0xAABBGGRR, alpha 0x80 opaque). Clear is black unless given: a clear of the ink's colour keeps
// the texture filter from darkening the letters' edges where they are drawn over a panel.
std::vector<uint8_t> SampleTexture(const SamplePicture& picture, uint32_t panel = 0x80502010u, uint32_t clear = 0);
// The same with a colour table of its own: index i takes colours[i].
std::vector<uint8_t> SampleTexture(const SamplePicture& picture, const std::vector<uint32_t>& colours);

// A layout model of `joints` joints at the origin and `parts` empty parts on joint 0.
formats::MdlSpec SampleBlankLayout(int joints, int parts);

// Makes part `part` a quad from (x0, y0) at the bottom left to (x1, y1), on `joint`, showing the
// texels of a width x height picture from (u0, v0) at the top left to (u1, v1).
void SampleQuad(formats::MdlSpec* model, int part, const float box[4], int joint, const int uv[4], int width, int height);

// A line of words a part of a layout shows: the words in the sample's letters, `scale` texels a
// letter pixel, centred in its box (layout units: left, bottom, right, top; at its left end when
// `flushLeft`) and filling its height, on joint `joint`. Empty words show the bare panel (or
// nothing on a clear picture). `partFlags` are the part's file flags (MDL_FILE_LIGHT_COLOR lets a
// screen light the line with a colour of its own).
struct SampleLine {
  std::string words;
  float box[4];
  int scale = 3;
  int joint = 0;
  bool flushLeft = false;
  uint32_t partFlags = 0;
};

// One picture holding every line's words, each on its own patch of the panel colour (or clear),
// and a layout model of `joints` joints whose part i shows line i; the parts past the lines (up to
// `parts`) are empty.
struct SampleTextLayout {
  std::vector<uint8_t> texture;
  std::vector<uint8_t> model;
};
SampleTextLayout SampleLines(const std::vector<SampleLine>& lines, bool panel, int joints = 1, int parts = 0,
                             uint32_t panelColour = 0x80502010u);

}  // namespace sample
