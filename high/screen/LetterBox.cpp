#include "high/screen/LetterBox.h"

#include <cstring>

#include "high/screen/CDrawPrim.h"
#include "high/work/CView.h"
#include "low/GraphEnv.h"
#include "low/KernelStep.h"

constinit LetterBox gLetterBox{};

namespace {

constexpr uint32_t kBarDepth = 0xFFFFF0;
constexpr int kStripWidth = 64;

void DrawBar(int top, int bottom, uint32_t colour) {
  const uint32_t colours[4] = {colour, colour, colour, colour};
  SDrawPrimParam p{};
  p.rgbaArray = colours;
  p.vertexNum = 4;
  p.otType = 4;
  p.otLevel = 15;
  p.alphaMode = 1;
  for (int x = 0; x < 512; x += kStripWidth) {
    const int32_t corners[4][4] = {
        {x, top, static_cast<int32_t>(kBarDepth), 0},
        {x, bottom, static_cast<int32_t>(kBarDepth), 0},
        {x + kStripWidth, top, static_cast<int32_t>(kBarDepth), 0},
        {x + kStripWidth, bottom, static_cast<int32_t>(kBarDepth), 0},
    };
    p.xyz = corners;
    gDrawPrim.DrawPolygon(&p);
  }
}

// A screen coordinate as a whole number, kept far beyond the drawing space but inside the int
// range: a point just in front of the eye plane projects to any size, and stays on its side.
int32_t ScreenCoordinate(float v) {
  constexpr float kLimit = 16777216.0f;  // 2^24 units
  if (v > kLimit) return static_cast<int32_t>(kLimit);
  if (!(v > -kLimit)) return -static_cast<int32_t>(kLimit);  // also not a number (flagged off-screen)
  return Vu0FloatToInt(v);
}

// Projects one point; returns its clip flags.
int32_t Project(IVECTOR* out, const FMATRIX* matrix, const FVECTOR* point, const CView* view) {
  FVECTOR v;
  Vu0ApplyMatrix(&v, matrix, point);
  Vu0DivVector(&v, &v, v.w);  // a point at w = 0 is not divided
  int32_t flags = Vu0ClipScreen(&v);
  if (view != nullptr) {
    if (v.w > view->GetFar()) flags |= PROJECT_CLIP_FAR;
    if (v.w < view->GetNear()) flags |= PROJECT_CLIP_NEAR;
  }
  out->x = ScreenCoordinate(v.x) + gGraphEnv.width / 2 - GRAPH_ORIGIN;
  out->y = ScreenCoordinate(v.y) + gGraphEnv.displayHeight / 2 - GRAPH_ORIGIN;
  out->z = Vu0FloatToInt(v.z);
  out->w = Vu0FloatToInt(v.w);
  return flags;
}

}  // namespace

void LetterBoxDraw() {
  KernelStep("LetterBoxDraw");
  const LetterBox& box = gLetterBox;
  if (box.enabled == 0) return;
  const uint32_t colour = (box.colour & 0xFFFFFF) | static_cast<uint32_t>(box.alpha) << 24;
  DrawBar(0, box.topHeight, colour);
  DrawBar(gGraphEnv.displayHeight - box.bottomHeight, gGraphEnv.height, colour);
}

int32_t ProjectPoints(IVECTOR* out, const FMATRIX* matrix, const FVECTOR* points, int count) {
  const CView* view = CView::GetCurrent();
  int32_t all = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t flags = Project(&out[i], matrix, &points[i], view);
    out[i].w = flags;
    all |= flags;
  }
  return all;
}

int32_t ProjectPointsDepth(IVECTOR* out, const FMATRIX* matrix, const FVECTOR* points, int count) {
  if (count <= 0) return 0;
  const CView* view = CView::GetCurrent();
  int64_t depthSum = 0;
  for (int i = 0; i < count; ++i) {
    // A point given again (a corner two triangles share) lands where it did the first time.
    int earlier = 0;
    while (earlier < i && std::memcmp(&points[earlier], &points[i], sizeof(FVECTOR)) != 0) ++earlier;
    if (earlier < i) {
      out[i] = out[earlier];
    } else {
      const int32_t flags = Project(&out[i], matrix, &points[i], view);
      if (flags != 0) return flags;
    }
    depthSum += out[i].z;
  }
  const int bits = gDrawPrim.GetDepthBits();
  // Depth bits from 16 up: the sum's top 13 bits are the level of the 8192-level list.
  out[0].w = bits >= 13 ? static_cast<int32_t>((depthSum >> (bits - 13)) / count) : 0;
  return 0;
}
