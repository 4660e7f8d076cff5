#pragma once
// The letterbox bars (a band at the top and one at the bottom of the picture, drawn every frame
// while enabled) and the projection of world points to screen pixels with clip flags.
#include <cstdint>

#include "low/Vu0.h"

struct LetterBox {
  uint32_t colour = 0;         // RGB of the bars; the alpha byte is ignored
  uint8_t alpha = 0x80;        // 0x80: opaque
  uint8_t enabled = 0;         // the bars are drawn while 1
  uint16_t topHeight = 32;     // pixels
  uint16_t bottomHeight = 32;  // pixels
};

extern LetterBox gLetterBox;

// Draws the bars when enabled: eight 64-pixel strips each, the top one from line 0, the bottom
// one up to the drawing area's last line.
void LetterBoxDraw();

// Clip flags of a projected point.
enum : int32_t {
  PROJECT_CLIP_SCREEN = 0x01,  // outside the guard window
  PROJECT_CLIP_FAR = 0x10,     // beyond the view's far distance
  PROJECT_CLIP_NEAR = 0x20,    // nearer than the view's near distance
};

// Projects count points to pixels of the drawing area: out holds x, y, z and the point's clip
// flags. Returns the OR of all flags.
int32_t ProjectPoints(IVECTOR* out, const FMATRIX* matrix, const FVECTOR* points, int count);
// Projects until the first point with a clip flag and returns its flags (the points after it are
// not written). Otherwise every point holds x, y, z and w, the first point's w becomes the
// average level in the 8192-level OT list (by the draw environment's depth precision), and the
// result is 0.
int32_t ProjectPointsDepth(IVECTOR* out, const FMATRIX* matrix, const FVECTOR* points, int count);
