// The softening kinds: anti flicker, depth of field and focus.
#include "game/core/GameContext.h"
#include "gs/GsScreenPass.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"

using namespace screfc;

namespace {

// The blur strength of each depth index: 0 inside the focal band around F, rising to 127/128 at
// the band's far edges.
void BuildBlurTable(uint32_t* table, const SScrEfcFocus& p, float focal) {
  // Index 0 stands for depth 65280 and index 255 for depth 0.
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    // The signed distance from the focal plane: positive beyond it, negative in front of it.
    const float x = CScrEfcMgr::ViewDistance(IndexDepth(i)) - focal;
    // Each side has its own band. With OutStartZ 100 and OutEndZ 300, a point 200 beyond the focus
    // gives (200 - 100) / 200 = 0.5. In front of the focus -x makes the distance positive, so the
    // In values are positive distances too.
    float t = x >= 0.0f ? (x - p.OutStartZ) / (p.OutEndZ - p.OutStartZ) : (-x - p.InStartZ) / (p.InEndZ - p.InStartZ);
    // Points nearer to the focus than the band's start come out negative and stay sharp.
    if (t < 0.0f) {
      t = 0.0f;
    } else if (t > 1.0f) {
      t = 1.0f;
    }
    // The strength goes into the alpha byte, truncated: 0.5 * 127 = 63.5 is stored as 63.
    table[i] = static_cast<uint32_t>(Vu0FloatToInt(t * 127.0f)) << 24;
  }
}

// The focal distance: fixed, or the view distance of the player (the origin without one).
float FocalDistance(const SScrEfcFocus& p) {
  if (p.Detail == 0) {
    return p.Distance;
  }
  FVECTOR position{0.0f, 0.0f, 0.0f, 1.0f};
  if (GameGetPlayerPosition(&position)) {
    // Set again after the call, so the projection below treats the position as a point whatever w
    // came back.
    position.w = 1.0f;
  }
  IVECTOR screen;
  Vu0RotTransPers(&screen, WorldScreen(), &position, 1);
  // The projected depth goes back through ViewDistance, the same conversion that BuildBlurTable
  // uses, so the focal distance and the table entries are on one scale.
  return CScrEfcMgr::ViewDistance(static_cast<float>(screen.z));
}

}  // namespace

// Draws the displayed frame over the frame being drawn, tinted by Color and blended by source
// alpha. Without slides it is a plain copy in texel coordinates; with a slide in any direction it
// switches to normalised coordinates and linear filtering.
void CScrEfcMgr::RenderAntiFlicker(SScrEfc* effect) {
  const SScrEfcAntiFlicker& p = effect->param.antiFlicker;
  const GraphEnv& env = gGraphEnv;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  Gs_AddAntiFlickerPass(static_cast<float>(p.SlideL) * -0.00025f * 2.0f, static_cast<float>(p.SlideT) * 0.00025f * 2.0f,
                        static_cast<float>(p.SlideR) * -0.00025f * 2.0f + 1.0f,
                        static_cast<float>(p.SlideB) * 0.00025f * 2.0f + 1.0f, p.Color);

  // Supplies alpha 128 for texture formats that do not store a full alpha, so the blend weight is
  // defined for them too.
  Ad(GS_TEXA, GsTexa(0x80, 0x80));
  // The register takes only the low four bits of the depth format. The last argument masks depth
  // writes, so the overlay leaves the scene's depths as they are.
  Ad(GS_ZBUF_1, GsZbuf(DepthBuffer(), env.depthPsm & 0xF, true));
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_TEX0_1, TextureRegister(DisplayFrame(), w, h, env.framePsm));
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, env.framePsm));
  Ad(GS_CLAMP_1, ClampRegister(w, h));
  Ad(GS_ALPHA_1, ALPHA_BLEND);
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  // In draw-and-copy mode on PAL the strips follow the display offset.
  const bool offset = env.bufferMode == 2 && env.videoStandard == 3;
  // Whole pixels turned into sixteenths, the unit of the strip positions.
  const int dx = offset ? env.copyOffsetX * 16 : 0;
  const int dy = offset ? env.copyOffsetY * 16 : 0;
  if (p.SlideT == 0 && p.SlideB == 0 && p.SlideL == 0 && p.SlideR == 0) {
    Ad(GS_TEX1_1, TEX1_NEAREST);
    Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
    // The strips are noted for patching only when they follow the display offset, as in the
    // sliding branch below.
    DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h, .x = dx, .y = dy, .patch = offset});
  } else {
    Ad(GS_TEX1_1, TEX1_LINEAR);
    Ad(GS_PRIM, PRIM_SPRITE | PRIM_TEXTURED | PRIM_BLENDED);
    // Negated as a float: the slide may be INT32_MIN.
    const float s0 = -static_cast<float>(p.SlideL) * 0.00025f;
    // Slides of 400 on both sides give a window from -0.1 to 0.9, so equal left and right slides
    // move the picture without scaling it, while unequal ones stretch or squeeze it.
    const float s1 = 1.0f - static_cast<float>(p.SlideR) * 0.00025f;
    const float t0 = static_cast<float>(p.SlideT) * 0.00025f;
    const float t1 = 1.0f + static_cast<float>(p.SlideB) * 0.00025f;
    const int ox = env.drawOriginX * 16 + dx;
    const int oy = env.drawOriginY * 16 + dy;
    for (int x = 0; x < w; x += 32) {
      const int x1 = x + 32 < w ? x + 32 : w;
      if (offset) {
        AddPatch();
      }
      // Both edges are interpolated from the whole width, so one strip's right edge and the next
      // one's left edge get the same coordinate.
      Ad(GS_ST, St(s0 + (s1 - s0) * static_cast<float>(x) / static_cast<float>(w), t0));
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x * 16), static_cast<uint32_t>(oy), 0));
      Ad(GS_ST, St(s0 + (s1 - s0) * static_cast<float>(x1) / static_cast<float>(w), t1));
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x1 * 16), static_cast<uint32_t>(oy + h * 16), 0));
    }
  }
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::RenderDepthField(SScrEfc* effect) {
  SScrEfcDepthField& p = effect->param.depthField;
  // The corrected value is stored in the effect itself. A Power of 0 would make the divisor below
  // -1 and run no step at all.
  if (p.Power == 0) {
    p.Power = 1;
  }
  OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
  // The steps draw into the work area only where their depth test passes, so it starts out holding
  // the whole frame.
  CopyFrame(WorkArea(), DrawFrame(), mFrameWidth, mFrameHeight);
  // Power steps have 2 x Power depths with 2 x Power - 1 gaps between them. From 100 to 400 with
  // Power 2 the gap is 100: step 0 uses 100 and 200, step 1 uses 300 and 400. The 64-bit product
  // keeps a large Power from overflowing.
  const float s = (p.EndZ - p.StartZ) / static_cast<float>(2 * static_cast<int64_t>(p.Power) - 1);
  const auto depths = [&](int i, uint32_t* near, uint32_t* far) {
    *near = DepthOfDistance(p.StartZ + s * static_cast<float>(2 * static_cast<int64_t>(i)));
    *far = DepthOfDistance(p.StartZ + s * static_cast<float>(2 * static_cast<int64_t>(i) + 1));
  };
  // The steps stop at the first that does not fit; such a packet is dropped, and the Gs_ steps
  // are queued only for a packet that fits.
  int steps = 0;
  for (; steps < p.Power && !BuildFailed(); ++steps) {
    uint32_t near, far;
    depths(steps, &near, &far);
    DepthFieldStep(near, far, p.Color);
  }
  if (BuildFailed()) {
    return;
  }
  Gs_AddDepthOfFieldBegin();
  for (int i = 0; i < steps; ++i) {
    uint32_t near, far;
    // Worked out again by the same lambda, so the queued steps get the depths that went into the
    // packet.
    depths(i, &near, &far);
    Gs_AddDepthOfFieldStep(near, far, p.Color);
  }
}

void CScrEfcMgr::DepthFieldStep(uint32_t nearDepth, uint32_t farDepth, uint32_t colour) {
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  // Each sprite below has a single depth for the whole picture, and this test skips the pixels
  // whose stored depth is greater.
  Ad(GS_TEST_1, TEST_GEQUAL);
  // Depth writes are masked, so the next step still tests against the scene and not against these
  // sprites.
  Ad(GS_ZBUF_1, GsZbuf(DepthBuffer(), gGraphEnv.depthPsm & 0xF, true));
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_ALPHA_1, ALPHA_FIX_MIX);
  Ad(GS_RGBAQ, GsRgbaq((colour & 0xFFFFFF) | 0x80000000u));
  Ad(GS_SCISSOR_1, GsScissor(0, static_cast<uint32_t>(w - 1), 0, static_cast<uint32_t>(h - 1)));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  // The picture into the work area at the near depth, then back over the frame at the far
  // depth, moved by one texel.
  Ad(GS_FRAME_1, FrameRegister(WorkArea(), w, PSM_24));
  Ad(GS_TEX0_1, TextureRegister(DrawFrame(), w, h, gGraphEnv.framePsm));
  DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h, .z = nearDepth});
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(WorkArea(), w, h, PSM_24));
  DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h, .u = 16, .v = 16, .uEnd = 16, .vEnd = 16,
              .z = farDepth});
  Ad(GS_TEXFLUSH, 0);
}

// Works on a half-size picture: reduce the frame, blur it Power times, store the blur strength in
// its alpha, then lay it over the frame by that alpha. The order matters, because the blur rounds
// rewrite the whole pixel and would destroy an alpha stored earlier.
void CScrEfcMgr::RenderFocus(SScrEfc* effect) {
  const SScrEfcFocus& p = effect->param.focus;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const int hw = w / 2;
  const int hh = h / 2;
  const uint32_t half = WorkArea();
  // The second half picture starts on the first free page after the first, so the two copies never
  // overlap.
  const uint32_t second = AreaAfter(half, hw, hh);
  ScalePass(half, DrawFrame(), hw, hh, w, h, 1, 0);
  Ad(GS_CLAMP_1, ClampRegister(hw, hh));
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_PRIM, PRIM_COPY);
  // Each round goes to the second picture and back, so the result is in the first one whatever
  // Power is. A Power of zero or less leaves only the reduction.
  for (int i = 0; i < p.Power && !BuildFailed(); ++i) {
    Ad(GS_FRAME_1, FrameRegister(second, hw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(half, hw, hh, PSM_32));
    DrawStrips({.width = hw, .height = hh, .sourceWidth = hw, .sourceHeight = hh});
    Ad(GS_FRAME_1, FrameRegister(half, hw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(second, hw, hh, PSM_32));
    DrawStrips({.width = hw, .height = hh, .sourceWidth = hw, .sourceHeight = hh, .u = 16, .v = 16});
  }
  Ad(GS_TEXFLUSH, 0);

  uint32_t table[SCREFC_CLUT_ENTRIES];
  BuildBlurTable(table, p, FocalDistance(p));
  // Uploaded as patchable so that UpdateFocus can replace the table without building the packet
  // again.
  UploadClut(mClutAddress, table, true);
  // The blur strength through the depth index into the half picture's alpha, then the half
  // picture over the frame by that alpha.
  AlphaThroughClut(half, hw, hh, DisplayFrame(), w, h);
  // The lookup pass has left its own target, texture and nearest filtering in the registers, so
  // all three are set again for the enlargement.
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(half, hw, hh, PSM_32));
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_RGBAQ, GsRgbaq(p.Color));
  Ad(GS_ALPHA_1, ALPHA_BLEND);
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  // The offset of 12 sixteenths reads three quarters of a half-size texel to the right and down.
  DrawStrips({.width = w, .height = h, .sourceWidth = hw, .sourceHeight = hh, .u = 12, .v = 12});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::UpdateFocus(SScrEfc* effect) {
  const SScrEfcFocus& p = effect->param.focus;
  // With a fixed distance the table from RenderFocus stays in use. Otherwise the player or the
  // camera may have moved, and the table is rebuilt around the new focal distance.
  if (p.Detail == 0) {
    return;
  }
  uint32_t table[SCREFC_CLUT_ENTRIES];
  BuildBlurTable(table, p, FocalDistance(p));
  PatchClut(table);
}
