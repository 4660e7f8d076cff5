/*
 * Draws by writing opaque pixels straight into a Picture. Rectangles are cut to the picture's
 * bounds first and then written without further checks, while lines, circles and copies test each
 * point through Plot. A shape far outside therefore still costs its full loop, except for
 * rectangles.
 */
#include "host/Picture.h"

#include <algorithm>
#include <cstdlib>

namespace host {

void FillRect(Picture& picture, const PictureRect& rect, uint32_t colour) {
  // The unchecked At below relies on this clipping. A rectangle wholly outside ends with left >=
  // right or top >= bottom, so nothing is drawn.
  const int left = std::max(rect.left, 0);
  const int right = std::min(rect.right, picture.width);
  const int top = std::max(rect.top, 0);
  const int bottom = std::min(rect.bottom, picture.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      picture.At(x, y) = colour;
    }
  }
}

void FrameRect(Picture& picture, const PictureRect& rect, uint32_t colour) {
  FillRect(picture, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillRect(picture, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillRect(picture, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillRect(picture, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void DrawLine(Picture& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  // The error term weighs both axes, with dy held negative. Both tests use the same doubled value,
  // so one turn may step diagonally: (0,0) to (2,1) plots (0,0), (1,1), (2,1).
  int error = dx + dy;
  for (;;) {
    picture.Plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

void DrawCircle(Picture& picture, int centreX, int centreY, int radius, uint32_t colour) {
  int x = radius;
  int y = 0;
  // Only one eighth is walked, and the rest is mirrored. Radius 3 visits (3,0), (3,1), (2,2); a
  // negative radius draws nothing.
  int error = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) picture.Plot(centreX + p[0], centreY + p[1], colour);
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

void FillCircle(Picture& picture, int centreX, int centreY, int radius, uint32_t colour) {
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      if (x * x + y * y <= radius * radius) picture.Plot(centreX + x, centreY + y, colour);
    }
  }
}

void CopyPicture(Picture& picture, const Picture& source, int x, int y) {
  for (int row = 0; row < source.height; ++row) {
    for (int column = 0; column < source.width; ++column) {
      picture.Plot(x + column, y + row, source.At(column, row));
    }
  }
}

}  // namespace host
