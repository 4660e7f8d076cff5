// The glare kinds: light glare (a rippling glow fan around a light source) and star glare.
#include <algorithm>
#include <cmath>
#include <utility>

#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "low/LittleEndian.h"

using namespace screfc;

namespace {

constexpr uint64_t COVER_CLAMP = 245770;
// A streak pass takes at least eight quadwords (four registers and a strip of four).
constexpr int STAR_GLARE_PASSES_MAX = static_cast<int>(SCREFC_BUILD_QUADWORDS / 8);

// The light source on the screen: position in pixels of the drawing space, depth, 1/w.
struct Source {
  float x, y;
  float depth;
  float q;
  bool onScreen;  // in front of the eye plane with a finite position
};

// A source at or behind the eye plane (w <= 0), or one whose position is not finite, has no
// place on the screen: it is kept hidden, and the packet is built about the origin.
Source Project(const SScrEfcLightGlare& p) {
  const FVECTOR position{p.Pos[0], p.Pos[1], p.Pos[2], p.Pos[3]};
  FVECTOR screen;
  Vu0ApplyMatrix(&screen, WorldScreen(), &position);
  const float q = 1.0f / screen.w;
  const Source s{screen.x * q, screen.y * q, screen.z * q, q, true};
  const bool finite = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.depth) && std::isfinite(q);
  return screen.w > 0.0f && finite ? s : Source{0.0f, 0.0f, 0.0f, 0.0f, false};
}

// The cover sample rectangle in frame pixels: CoverScale wide, half as high, centred on the
// source, inside the frame and at least one 32-pixel strip wide.
struct Rect {
  int left, top, width, height;
};

// A centre far outside the frame gives the rectangle at the frame's edge all the same.
int FramePixel(float v) {
  constexpr float kLimit = 65536.0f;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  return v < kLimit ? Vu0FloatToInt(v) : static_cast<int>(kLimit);
}

Rect SampleRect(const SScrEfcLightGlare& p, const Source& s, int frameWidth, int frameHeight) {
  int width = p.CoverScale;
  int height = p.CoverScale / 2;
  width = width < 32 ? 32 : (width > frameWidth ? frameWidth : width);
  height = height < 1 ? 1 : (height > frameHeight ? frameHeight : height);
  const float cx = s.x - static_cast<float>(gGraphEnv.drawOriginX);
  const float cy = s.y - static_cast<float>(gGraphEnv.drawOriginY);
  int left = FramePixel(cx) - width / 2;
  int top = FramePixel(cy) - height / 2;
  left = left < 0 ? 0 : (left > frameWidth - width ? frameWidth - width : left);
  top = top < 0 ? 0 : (top > frameHeight - height ? frameHeight - height : top);
  return {left, top, width, height};
}

uint64_t FramePoint(int x, int y, uint32_t z) {
  return GsXyz2(static_cast<uint32_t>((gGraphEnv.drawOriginX + x) * 16),
                static_cast<uint32_t>((gGraphEnv.drawOriginY + y) * 16), z);
}

uint64_t ScreenPoint(float x, float y, uint32_t z) {
  return GsXyz2(static_cast<uint32_t>(Vu0FloatToInt(x * 16.0f)), static_cast<uint32_t>(Vu0FloatToInt(y * 16.0f)), z);
}

// The rim radius at angle a.
float RimRadius(const SScrEfcLightGlare& p, float radius, float a) {
  return radius * (1.0f - std::sin(std::cos(a * 7.0f * p.Shape2) * (a + p.phase) * p.Shape1) * p.Fluctuate);
}

float RimStep(const SScrEfcLightGlare& p) { return 6.283185f / static_cast<float>(p.Detail); }

}  // namespace

void CScrEfcMgr::RenderLightGlare(SScrEfc* effect) {
  SScrEfcLightGlare& p = effect->param.lightGlare;
  const Source s = Project(p);
  const uint32_t depth = static_cast<uint32_t>(Vu0FloatToInt(s.depth));
  const uint32_t work = WorkArea();

  // Cover: the sample area cleared, then lit where nothing lies in front of the source, then
  // halved until one value (the uncovered share) remains.
  const Rect r = SampleRect(p, s, mFrameWidth, mFrameHeight);
  Ad(GS_FRAME_1, FrameRegister(work, mFrameWidth, PSM_32));
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_PRIM, PRIM_SPRITE);
  Ad(GS_RGBAQ, GsRgbaq(0));
  AddPatch();
  Ad(GS_XYZ2, FramePoint(r.left, r.top, 0));
  Ad(GS_XYZ2, FramePoint(r.left + r.width, r.top + r.height, 0));
  Ad(GS_TEST_1, TEST_GEQUAL);
  Ad(GS_RGBAQ, GsRgbaq(0x80808080u));
  AddPatch();
  Ad(GS_XYZ2, FramePoint(r.left, r.top, depth));
  Ad(GS_XYZ2, FramePoint(r.left + r.width, r.top + r.height, depth));
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_CLAMP_1, COVER_CLAMP);
  Ad(GS_TEX0_1, TextureRegister(work, mFrameWidth, mFrameHeight, PSM_32));
  Ad(GS_PRIM, PRIM_COPY);
  for (int w = r.width, h = r.height; (w > 1 || h > 1) && !BuildFailed();) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    DrawStrips({.width = w, .height = h, .sourceWidth = w * 2, .sourceHeight = h * 2, .u = 16, .v = 16});
  }
  Ad(GS_TEXFLUSH, 0);

  // The share read through the cover curve as the glare's strength.
  uint32_t cover[SCREFC_CLUT_ENTRIES] = {};
  BuildGrayClut(cover, p.cover.value, p.cover.key, p.cover.count);
  UploadClut(mClutAddress, cover, false);
  Ad(GS_ALPHA_1, p.Type == 0 ? ALPHA_ADD : (p.Type == 1 ? ALPHA_SUBTRACT : ALPHA_BLEND));
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_TEX0_1, TextureRegister(work, mFrameWidth, mFrameHeight, PSM_8, mClutAddress));
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), mFrameWidth, gGraphEnv.framePsm));
  Ad(GS_PRIM, 0x15D);  // fan, Gouraud-shaded, textured, blended

  p.phase += p.Speed;
  const float radius = p.Scale * s.q;
  Ad(GS_RGBAQ, GsRgbaq(p.ColorIn));
  Ad(GS_UV, GsUv(8, 8));
  AddPatch();
  Ad(GS_XYZ2, ScreenPoint(s.x, s.y, depth));
  Ad(GS_RGBAQ, GsRgbaq(p.ColorOut));
  const float step = RimStep(p);
  const float first = RimRadius(p, radius, 0.05f);
  for (int k = 0; k <= p.Detail && !BuildFailed(); ++k) {
    const float a = 0.05f + step * static_cast<float>(k);
    const float rim = k == p.Detail ? first : RimRadius(p, radius, a);
    AddPatch();
    Ad(GS_XYZ2, ScreenPoint(s.x + rim * std::cos(a), s.y + rim * std::sin(a), depth));
  }
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::UpdateLightGlare(SScrEfc* effect) {
  SScrEfcLightGlare& p = effect->param.lightGlare;
  const Source s = Project(p);
  if (!s.onScreen || !(s.depth >= 0.0f)) {
    // Behind the camera.
    effect->flags |= SCREFC_HIDDEN;
    return;
  }
  effect->flags &= static_cast<uint16_t>(~SCREFC_HIDDEN);
  const uint32_t depth = static_cast<uint32_t>(Vu0FloatToInt(s.depth));
  const Rect r = SampleRect(p, s, mFrameWidth, mFrameHeight);
  if (uint8_t* q = NextPatch(2)) {
    PutAd(q, GS_XYZ2, FramePoint(r.left, r.top, 0));
    PutAd(q + 16, GS_XYZ2, FramePoint(r.left + r.width, r.top + r.height, 0));
  }
  if (uint8_t* q = NextPatch(2)) {
    PutAd(q, GS_XYZ2, FramePoint(r.left, r.top, depth));
    PutAd(q + 16, GS_XYZ2, FramePoint(r.left + r.width, r.top + r.height, depth));
  }

  // The fan must stay inside the drawing space.
  const float radius = p.Scale * s.q;
  if (!(s.x - radius >= 0.0f && s.x + radius <= 4096.0f && s.y - radius >= 0.0f && s.y + radius <= 4096.0f)) {
    effect->flags |= SCREFC_HIDDEN;
    return;
  }
  p.phase += p.Speed;
  PutAd(NextPatch(1), GS_XYZ2, ScreenPoint(s.x, s.y, depth));
  const float step = RimStep(p);
  const float first = RimRadius(p, radius, 0.05f);
  for (int k = 0; k <= p.Detail; ++k) {
    uint8_t* q = NextPatch(1);
    if (q == nullptr) {
      break;
    }
    const float a = 0.05f + step * static_cast<float>(k);
    const float rim = k == p.Detail ? first : RimRadius(p, radius, a);
    PutAd(q, GS_XYZ2, ScreenPoint(s.x + rim * std::cos(a), s.y + rim * std::sin(a), depth));
  }
}

void CScrEfcMgr::RenderStarGlare(SScrEfc* effect) {
  const SScrEfcStarGlare& p = effect->param.starGlare;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const int hw = w / 2;
  const int hh = h / 2;
  const uint32_t half = WorkArea();
  CopyBrightParts(half, p.alpha, p.ObjectId);

  // The streak buffer, squashed to a quarter height without Detail.
  const int sw = w / 4;
  const int sh = p.Detail != 0 ? h / 2 : h / 4;
  uint32_t streak = AreaAfter(half, hw, hh);
  uint32_t other = AreaAfter(streak, sw, sh);
  ScalePass(streak, half, sw, sh, hw, hh, 1, 0);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_CLAMP_1, ClampRegister(sw, sh));
  // No packet holds more streak passes than STAR_GLARE_PASSES_MAX, and a direction without passes
  // draws nothing: counts beyond would only spin here.
  const int feedback = std::clamp(p.Feedback, 0, STAR_GLARE_PASSES_MAX);
  const int directions = feedback > 0 ? std::clamp(p.DirNum, 0, STAR_GLARE_PASSES_MAX) : 0;
  const float firstAngle = static_cast<float>(p.DirOffset) * DEGREE;
  const float step = p.DirNum > 0 ? 6.283185f / static_cast<float>(p.DirNum) : 0.0f;
  for (int d = 0; d < directions && !BuildFailed(); ++d) {
    const float a = firstAngle + step * static_cast<float>(d);
    const float dx = static_cast<float>(p.Scale) * std::cos(a);
    const float dy = static_cast<float>(p.Scale) * std::sin(a) * (p.Detail != 0 ? 1.0f : 0.5f);
    for (int n = 1; n <= feedback && !BuildFailed(); ++n) {
      const float weight = std::pow(p.Attenuate, static_cast<float>(n));
      Ad(GS_FRAME_1, FrameRegister(other, sw, PSM_32));
      Ad(GS_TEX0_1, TextureRegister(streak, sw, sh, PSM_32));
      Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, static_cast<uint32_t>(Vu0FloatToInt(weight * 128.0f))));
      Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
      DrawStrips({.width = sw, .height = sh, .sourceWidth = sw, .sourceHeight = sh,
                  .x = Vu0FloatToInt(dx * 16.0f), .y = Vu0FloatToInt(dy * 16.0f)});
      std::swap(streak, other);
    }
  }
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(streak, sw, sh, PSM_32));
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, 0x80));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  DrawStrips({.width = w, .height = h, .sourceWidth = sw, .sourceHeight = sh});
  Ad(GS_TEXFLUSH, 0);
}
