// The kinds that spread the bright parts of the picture: bloom glare, bloom glow and directional
// glow.
#include <cmath>
#include <utility>

#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "low/LittleEndian.h"

using namespace screfc;

namespace {

// The glow as the camera sees it: the blend weight and the two texture offset pairs (1/16 texel)
// that the iterations alternate between.
struct GlowView {
  // Goes into the blend register as the fixed factor, where 0x80 stands for one, so a larger value
  // brightens the glow.
  uint32_t strength;
  int du[2], dv[2];
};

// The direction has w = 0, so only the rotation of the view matrix acts on it. Both the renderer
// and the per-frame step call this with the reduced picture size, which keeps built and patched
// values alike.
GlowView ViewGlow(const SScrEfcDirectionalGlow& p, int width, int height) {
  const FVECTOR world{p.direction[0], p.direction[1], p.direction[2], 0.0f};
  FVECTOR view;
  Vu0ApplyMatrix(&view, WorldView(), &world);
  view.w = 0.0f;
  Vu0Normalize(&view, &view);
  float c = view.z;  // facing the camera
  // A light behind the view adds no diffuse part and leaves just Ambient. Written as a negated
  // test so that a NaN also becomes 0.
  if (!(c > 0.0f)) {
    c = 0.0f;
  }
  // With Diffuse 100, Ambient 20 and c = 0.5 this gives 70.
  int strength = Vu0FloatToInt(static_cast<float>(p.Diffuse) * c) + p.Ambient;
  strength = strength > 255 ? 255 : strength;
  const float h = std::sqrt(view.x * view.x + view.z * view.z);
  // A direction straight up or down has no horizontal length, and the test avoids dividing by
  // zero.
  const float ch = h > 0.0f ? view.z / h : 0.0f;
  GlowView g{static_cast<uint32_t>(strength), {}, {}};
  for (int i = 0; i < 2; ++i) {
    const float sign = i == 0 ? -1.0f : 1.0f;
    const float u = (static_cast<float>(p.Length) * view.x + sign * ch * h * static_cast<float>(p.Scale)) * 0.0002f;
    const float v = (static_cast<float>(p.Length) * view.y + sign * static_cast<float>(p.Scale) * c) * 0.0002f;
    // The offset is a fraction of the picture, so its reach looks the same at any Detail. Facing
    // the camera with Scale 100 and width 320, u is -0.02 or +0.02, about 102 sixteenths either
    // way.
    g.du[i] = Vu0FloatToInt(u * static_cast<float>(width) * 16.0f);
    g.dv[i] = Vu0FloatToInt(v * static_cast<float>(height) * 16.0f);
  }
  return g;
}

// The size after halving the half-size copy Detail times (at least one pixel).
void GlowSize(const SScrEfcDirectionalGlow& p, int frameWidth, int frameHeight, int* width, int* height) {
  int w = frameWidth / 2;
  int h = frameHeight / 2;
  // Must give the size RenderDirectionalGlow reaches, since the patch walk counts strips from it.
  // A 640 x 448 frame with Detail 2 gives 320 x 224, then 160 x 112, then 80 x 56.
  for (int i = 0; i < p.Detail && (w > 1 || h > 1); ++i) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  *width = w;
  *height = h;
}

}  // namespace

// Serves both bloom kinds; the effect's kind selects how the four copies are blended.
void CScrEfcMgr::RenderBloomGlare(SScrEfc* effect) {
  const SScrEfcBloom& p = effect->param.bloom;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const uint32_t half = WorkArea();
  CopyBrightParts(half, p.alpha, p.ObjectId);
  int bw = w / 2;
  int bh = h / 2;
  uint32_t source = half;
  // Detail 0 works on a quarter-size picture, any other value on the half-size one.
  if (p.Detail == 0) {
    source = AreaAfter(half, bw, bh);
    ScalePass(source, half, w / 4, h / 4, bw, bh, 1, 0);
    bw = w / 4;
    bh = h / 4;
  }
  uint32_t target = AreaAfter(source, bw, bh);
  const bool glow = effect->kind == SCREFC_BLOOM_GLOW;
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_CLAMP_1, ClampRegister(bw, bh));
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  // Each iteration spreads the picture further: four copies moved by (+-P, +-V).
  for (int k = 0; k < p.Feedback && !BuildFailed(); ++k) {
    // In 1/16 texel: the first iteration moves by 8 and 4, the third by 24 and 12.
    const int along = 8 + 8 * k;
    const int down = 4 + 4 * k;
    const int offsets[4][2] = {{-along, -down}, {along, -down}, {-along, down}, {along, down}};
    Ad(GS_FRAME_1, FrameRegister(target, bw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(source, bw, bh, PSM_32));
    for (int copy = 0; copy < 4; ++copy) {
      // Glow's first copy is unblended and replaces what the target held, then the other three are
      // mixed in. Glare adds all four. The blend register keeps its value, so it is set just once
      // per iteration.
      if (glow && copy == 0) {
        Ad(GS_PRIM, PRIM_COPY);
      } else if (copy == 0 || (glow && copy == 1)) {
        Ad(GS_ALPHA_1, Blend(glow ? ALPHA_FIX_MIX : ALPHA_FIX_ADD, 0x40));
        Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
      }
      DrawStrips({.width = bw, .height = bh, .sourceWidth = bw, .sourceHeight = bh, .u = offsets[copy][0],
                  .v = offsets[copy][1]});
    }
    // The result becomes the next input, so after the loop the source is the newest picture, or
    // the bright parts themselves when Feedback is 0.
    std::swap(source, target);
  }
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(source, bw, bh, PSM_32));
  Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, 0x80));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  DrawStrips({.width = w, .height = h, .sourceWidth = bw, .sourceHeight = bh, .uEnd = 16, .vEnd = 16});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::RenderBloomGlow(SScrEfc* effect) { RenderBloomGlare(effect); }

void CScrEfcMgr::RenderDirectionalGlow(SScrEfc* effect) {
  SScrEfcDirectionalGlow& p = effect->param.directionalGlow;
  // The light's world direction: horizontally from Pitch, rising with the tangent of Head.
  const float pitch = static_cast<float>(p.Pitch) * DEGREE;
  // The horizontal part has length one, so the elevation equals Head. The result is kept in the
  // parameters because the per-frame step reads it again.
  FVECTOR direction{std::sin(pitch), std::tan(static_cast<float>(p.Head) * DEGREE), std::cos(pitch), 0.0f};
  Vu0Normalize(&direction, &direction);
  p.direction[0] = direction.x;
  p.direction[1] = direction.y;
  p.direction[2] = direction.z;
  p.direction[3] = 0.0f;

  const int w = mFrameWidth;
  const int h = mFrameHeight;
  uint32_t source = WorkArea();
  CopyBrightParts(source, p.alpha, p.ObjectId);
  // Reduced by 2^(Detail + 1) in both directions.
  int gw = w / 2;
  int gh = h / 2;
  uint32_t target = AreaAfter(source, gw, gh);
  for (int i = 0; i < p.Detail && !BuildFailed(); ++i) {
    const int nw = gw > 1 ? gw / 2 : 1;
    const int nh = gh > 1 ? gh / 2 : 1;
    ScalePass(target, source, nw, nh, gw, gh, 1, 0);
    std::swap(source, target);
    gw = nw;
    gh = nh;
  }
  // The iterations only add to their target, so both buffers must start with the same reduced
  // picture.
  CopyFrame(target, source, gw, gh);

  const GlowView view = ViewGlow(p, gw, gh);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_CLAMP_1, ClampRegister(gw, gh));
  Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, 0x80));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  for (int k = 0; k < p.Feedback && !BuildFailed(); ++k) {
    Ad(GS_FRAME_1, FrameRegister(target, gw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(source, gw, gh, PSM_32));
    // Each strip enters the patch list here, in the order UpdateDirectionalGlow walks it.
    DrawStrips({.width = gw, .height = gh, .sourceWidth = gw, .sourceHeight = gh, .u = view.du[k & 1],
                .v = view.dv[k & 1], .patch = true});
    std::swap(source, target);
  }
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(source, gw, gh, PSM_32));
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  // The tag is opened first so that the patch entry falls on the blend register write and not on
  // the tag.
  OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
  AddPatch();
  Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, view.strength));
  DrawStrips({.width = w, .height = h, .sourceWidth = gw, .sourceHeight = gh});
  Ad(GS_TEXFLUSH, 0);
}

// Follows a camera move without rebuilding the packet. Entries are consumed in build order: with
// gw 160 and Feedback 4, twenty strips and then the blend weight.
void CScrEfcMgr::UpdateDirectionalGlow(SScrEfc* effect) {
  const SScrEfcDirectionalGlow& p = effect->param.directionalGlow;
  int gw, gh;
  GlowSize(p, mFrameWidth, mFrameHeight, &gw, &gh);
  const GlowView view = ViewGlow(p, gw, gh);
  for (int k = 0; k < p.Feedback; ++k) {
    bool more = true;
    for (int x = 0; x < gw; x += 32) {
      // A strip is four quadwords, start UV, position, end UV, position; only the first and third
      // are rewritten.
      uint8_t* q = NextPatch(4);
      if (q == nullptr) {
        more = false;
        break;
      }
      // The last strip may be narrower: a width of 80 gives 0 to 32, 32 to 64 and 64 to 80.
      const int x1 = x + 32 < gw ? x + 32 : gw;
      PutAd(q, GS_UV, GsUv(static_cast<uint32_t>(x * 16 + view.du[k & 1]), static_cast<uint32_t>(view.dv[k & 1])));
      PutAd(q + 32, GS_UV,
            GsUv(static_cast<uint32_t>(x1 * 16 + view.du[k & 1]), static_cast<uint32_t>(gh * 16 + view.dv[k & 1])));
    }
    if (!more) {
      break;
    }
  }
  PutAd(NextPatch(1), GS_ALPHA_1, Blend(ALPHA_FIX_ADD, view.strength));
}
