#pragma once
// A picture of 32-bit pixels in memory, and the few drawing operations the dialog programs
// compose their windows with.
//
// A pixel is 0x00RRGGBB, so its bytes in memory are blue, green, red and a fourth byte that is
// not used. Every operation clips to the picture.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// A rectangle in pixels: left and top included, right and bottom excluded.
struct PictureRect {
  int left;
  int top;
  int right;
  int bottom;
};

constexpr uint32_t PixelColour(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}
constexpr uint8_t PixelRed(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
constexpr uint8_t PixelGreen(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
constexpr uint8_t PixelBlue(uint32_t pixel) { return static_cast<uint8_t>(pixel); }

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // rows top to bottom, width pixels each

  Picture() = default;
  Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  // Sets a pixel; a point outside the picture is ignored.
  void Plot(int x, int y, uint32_t colour) {
    if (Contains(x, y)) At(x, y) = colour;
  }
};

void FillRect(Picture& picture, const PictureRect& rect, uint32_t colour);
// The one-pixel outline of the rectangle, inside it.
void FrameRect(Picture& picture, const PictureRect& rect, uint32_t colour);
// A straight line, both end points included.
void DrawLine(Picture& picture, int x0, int y0, int x1, int y1, uint32_t colour);
// A circle outline, and a disc, around a centre.
void DrawCircle(Picture& picture, int centreX, int centreY, int radius, uint32_t colour);
void FillCircle(Picture& picture, int centreX, int centreY, int radius, uint32_t colour);
// Copies the source into the picture with its top-left corner at (x, y).
void CopyPicture(Picture& picture, const Picture& source, int x, int y);

}  // namespace host
