/*
 * Draws the pad tool's pictures in code, from fixed coordinates and a handful of colours. The
 * background and the window icon start from a filled green field, while the overlay starts from
 * zero pixels so that its ink can be told from the untouched area. Each public function builds a
 * new picture, draws on it and returns it by value, so no state is shared and the calls can come
 * in any order. Two local helpers do the repeated work: closed outlines for the shapes and centred
 * captions for the icons.
 */
#include "padtool/PadArtwork.h"

#include <iterator>

namespace {

constexpr uint32_t kField = host::PixelColour(0x1C, 0x33, 0x21);
constexpr uint32_t kOutline = host::PixelColour(0x6A, 0x9C, 0x6E);
constexpr uint32_t kOutlineDim = host::PixelColour(0x3E, 0x66, 0x44);
// Every drawn overlay pixel has a blue byte above 0: that is what marks it as drawn.
constexpr uint32_t kInk = host::PixelColour(0xC8, 0xD2, 0xE6);

// Joins each point to the next and the last back to the first through the modulo: with 14 points,
// edge 13 runs from point 13 to point 0. The tables therefore must not repeat their first point. A
// count of 0 draws nothing.
void DrawPolygon(host::Picture& picture, const int (*points)[2], int count, uint32_t colour) {
  for (int i = 0; i < count; ++i) {
    const int* a = points[i];
    const int* b = points[(i + 1) % count];
    host::DrawLine(picture, a[0], a[1], b[0], b[1], colour);
  }
}

void DrawLabel(host::Picture& picture, const host::TextFont* font, const char* text, const host::PictureRect& region) {
  if (font == nullptr) return;
  int width = 0;
  int height = 0;
  host::MeasureText(font, text, &width, &height);
  // Centres the measured text: a region from 27 to 74 and a width of 21 give x = 40. Text wider
  // than the region gets a start left of its edge.
  const int x = (region.left + region.right - width) / 2;
  host::DrawText(picture, font, text, x, region.bottom - height - 2, kInk, region);
}

}  // namespace

// The coordinates are literals and are not taken from kPadSlotShapes, so moving a button here
// leaves its entry in that table unchanged.
host::Picture DrawPadBackground() {
  host::Picture picture(PAD_PICTURE_WIDTH, PAD_PICTURE_HEIGHT, kField);
  // The body with its two grips.
  static constexpr int kBody[][2] = {
      {112, 140}, {266, 140}, {280, 150}, {292, 215}, {288, 250}, {272, 262}, {252, 258}, {232, 226},
      {146, 226}, {126, 258}, {106, 262}, {90, 250},  {86, 215},  {98, 150},
  };
  // The body is symmetric about x = 189, not the picture's centre at 160; its leftmost point, 86,
  // stays right of the icon column, which ends at 74.
  DrawPolygon(picture, kBody, static_cast<int>(std::size(kBody)), kOutline);
  // Shoulder buttons L2, L1, R2, R1.
  for (const host::PictureRect& r : {host::PictureRect{116, 116, 153, 126}, host::PictureRect{109, 128, 146, 138},
                                     host::PictureRect{224, 116, 261, 126}, host::PictureRect{230, 128, 267, 138}}) {
    host::FrameRect(picture, r, kOutline);
  }
  // SELECT and START.
  host::FrameRect(picture, {170, 168, 186, 178}, kOutline);
  host::FrameRect(picture, {190, 168, 206, 178}, kOutline);
  // The direction pad.
  static constexpr int kCross[][2] = {
      {129, 150}, {139, 150}, {139, 160}, {149, 160}, {149, 170}, {139, 170},
      {139, 180}, {129, 180}, {129, 170}, {119, 170}, {119, 160}, {129, 160},
  };
  DrawPolygon(picture, kCross, static_cast<int>(std::size(kCross)), kOutline);
  // Face buttons: triangle, square, circle, cross.
  for (const auto& c : {std::pair{236, 149}, std::pair{220, 162}, std::pair{251, 162}, std::pair{236, 176}}) {
    host::DrawCircle(picture, c.first, c.second, 8, kOutline);
  }
  // The two sticks.
  for (const int x : {169, 208}) {
    host::DrawCircle(picture, x, 198, 13, kOutline);
    host::DrawCircle(picture, x, 198, 8, kOutlineDim);
  }
  return picture;
}

host::Picture DrawPadOverlay(const host::TextFont* labelFont) {
  // The zero fill keeps the blue byte at 0 wherever nothing is drawn, which is what sets the
  // background apart from kInk.
  host::Picture picture(PAD_PICTURE_WIDTH, PAD_PICTURE_HEIGHT, 0);
  host::FrameRect(picture, {2, 2, 318, 298}, kInk);
  host::FrameRect(picture, {5, 5, 315, 295}, kInk);
  for (const host::PictureRect& r : kPadIconRects) {
    // The visible frame sits 3 pixels inside the icon region, so the region extends a little
    // beyond what is seen.
    host::FrameRect(picture, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kInk);
  }

  // EDIT: a pencil.
  {
    const host::PictureRect& r = kPadIconRects[PAD_ICON_EDIT];
    const int x = r.left;
    const int y = r.top;
    host::DrawLine(picture, x + 14, y + 26, x + 30, y + 10, kInk);
    host::DrawLine(picture, x + 18, y + 30, x + 34, y + 14, kInk);
    host::DrawLine(picture, x + 30, y + 10, x + 34, y + 14, kInk);
    host::DrawLine(picture, x + 14, y + 26, x + 12, y + 32, kInk);
    host::DrawLine(picture, x + 18, y + 30, x + 12, y + 32, kInk);
    DrawLabel(picture, labelFont, "EDIT", r);
  }
  // TEST: a lit button with its rays.
  {
    const host::PictureRect& r = kPadIconRects[PAD_ICON_TEST];
    const int cx = (r.left + r.right) / 2;
    const int cy = r.top + 19;
    // The rays go left, right, up and to the two upper diagonals; none goes down, where the label
    // stands.
    host::FillCircle(picture, cx, cy, 5, kInk);
    host::DrawLine(picture, cx - 12, cy, cx - 8, cy, kInk);
    host::DrawLine(picture, cx + 8, cy, cx + 12, cy, kInk);
    host::DrawLine(picture, cx, cy - 12, cx, cy - 8, kInk);
    host::DrawLine(picture, cx - 9, cy - 9, cx - 6, cy - 6, kInk);
    host::DrawLine(picture, cx + 6, cy - 6, cx + 9, cy - 9, kInk);
    DrawLabel(picture, labelFont, "TEST", r);
  }
  // SAVE: a disk.
  {
    const host::PictureRect& r = kPadIconRects[PAD_ICON_SAVE];
    const int x = r.left + 14;
    const int y = r.top + 8;
    host::FrameRect(picture, {x, y, x + 20, y + 20}, kInk);
    host::FillRect(picture, {x + 5, y, x + 15, y + 7}, kInk);
    host::FrameRect(picture, {x + 4, y + 11, x + 16, y + 20}, kInk);
    DrawLabel(picture, labelFont, "SAVE", r);
  }
  // EXIT: a door and an arrow out of it.
  {
    const host::PictureRect& r = kPadIconRects[PAD_ICON_EXIT];
    const int x = r.left + 12;
    const int y = r.top + 8;
    host::FrameRect(picture, {x, y, x + 14, y + 22}, kInk);
    // The shaft starts inside the door frame, which spans x to x + 14, and crosses its right side
    // to end at x + 24, where both strokes of the head meet.
    host::DrawLine(picture, x + 8, y + 11, x + 24, y + 11, kInk);
    host::DrawLine(picture, x + 20, y + 7, x + 24, y + 11, kInk);
    host::DrawLine(picture, x + 20, y + 15, x + 24, y + 11, kInk);
    DrawLabel(picture, labelFont, "EXIT", r);
  }
  // REVERSE: the two sticks changing places.
  {
    const host::PictureRect& r = kPadIconRects[PAD_ICON_REVERSE];
    const int y = r.top + 15;
    host::DrawCircle(picture, r.left + 12, y, 5, kInk);
    host::DrawCircle(picture, r.right - 12, y, 5, kInk);
    // With the region's edges at 254 and 301 the circles are centred at 266 and 289, and the shaft
    // runs from 272 to 283, just clear of their radius of 5.
    host::DrawLine(picture, r.left + 18, y, r.right - 18, y, kInk);
    host::DrawLine(picture, r.left + 18, y, r.left + 21, y - 3, kInk);
    host::DrawLine(picture, r.left + 18, y, r.left + 21, y + 3, kInk);
    host::DrawLine(picture, r.right - 18, y, r.right - 21, y - 3, kInk);
    host::DrawLine(picture, r.right - 18, y, r.right - 21, y + 3, kInk);
    DrawLabel(picture, labelFont, "L<->R", r);
  }
  return picture;
}

// The points are laid out for a 32 pixel square and do not scale with PAD_ICON_SIZE. Body and
// sticks mirror about x = 16.
host::Picture DrawPadIcon() {
  host::Picture icon(PAD_ICON_SIZE, PAD_ICON_SIZE, kField);
  static constexpr int kBody[][2] = {{8, 10}, {24, 10}, {29, 16}, {30, 25}, {25, 27}, {21, 21},
                                     {11, 21}, {7, 27},  {2, 25},  {3, 16}};
  DrawPolygon(icon, kBody, static_cast<int>(std::size(kBody)), kInk);
  host::FillCircle(icon, 10, 15, 2, kInk);
  host::FillCircle(icon, 22, 15, 2, kInk);
  return icon;
}
