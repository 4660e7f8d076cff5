// Procedural mist: octaves of a random grain summed into a mist picture that drifts with the wind
// and against the camera's movement, laid over the scene in two layers fading half a period
// apart.
#include <cmath>
#include <initializer_list>

#include "gs/GsScreenPass.h"
#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

using namespace screfc;

namespace {

// Mist pictures of 128 to 131,072 pixels across.
constexpr int MIST_DETAIL_MAX = 10;

// Into [0, 1) in steps of 1/16384; negative values wrap (two's complement).
float Wrap(float a) { return static_cast<float>(Vu0FloatToInt(a * 16384.0f) & 0x3FFF) / 16384.0f; }

// The camera's movement since the last update (through the reference point) and the wind move
// the scroll offsets and the fade phases.
void MotionStep(SScrEfcProceduralMist& p) {
  const FVECTOR reference{p.reference[0], p.reference[1], p.reference[2], p.reference[3]};
  const FVECTOR windWorld{p.wind[0], p.wind[1], p.wind[2], p.wind[3]};
  FVECTOR m, wind;
  Vu0ApplyMatrix(&m, WorldView(), &reference);
  Vu0ApplyMatrix(&wind, WorldView(), &windWorld);
  const FVECTOR ahead{0.0f, 0.0f, 1.0f, 1.0f};
  FVECTOR next;
  Vu0ApplyMatrix(&next, ViewWorld(), &ahead);
  p.reference[0] = next.x;
  p.reference[1] = next.y;
  p.reference[2] = next.z;
  p.reference[3] = next.w;
  const float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  if (!(length >= 1.0f)) {
    m.x = m.y = m.z = 0.0f;
  }
  p.su = Wrap(p.su - (m.x * p.Velocity + wind.x) * 0.0003f);
  p.sv = Wrap(p.sv - (m.y * p.Velocity + wind.y) * 0.0003f);
  const float h = (p.Velocity * m.z + wind.z) * 0.003f;
  p.f1 = Wrap(p.f1 - h);
  p.f2 = Wrap(p.f2 - h);
}

int MistWidth(const SScrEfcProceduralMist& p) { return 128 << p.Detail; }

// Octave i's texture window: scrolled by i x (su, sv), stretched by i x the frequencies.
void OctaveWindow(const SScrEfcProceduralMist& p, int i, uint64_t* start, uint64_t* end) {
  const float fi = static_cast<float>(i);
  *start = St(fi * p.su, fi * p.sv);
  *end = St(fi * p.FreqH + fi * p.su, fi * p.FreqV + fi * p.sv);
}

// A fade layer: grey with an alpha rising and falling over the phase, and an extent growing
// through the zoom.
uint32_t LayerColour(float phase) {
  const int alpha = Vu0FloatToInt(std::sin(phase * 3.1415925f) * 128.0f);
  return 0x808080u | static_cast<uint32_t>(alpha & 0xFF) << 24;
}

uint64_t LayerExtent(const SScrEfcProceduralMist& p, float phase, int width, int height) {
  return GsUv(static_cast<uint32_t>(Vu0FloatToInt(static_cast<float>(width) * p.Zoom * phase * 16.0f)),
              static_cast<uint32_t>(Vu0FloatToInt(static_cast<float>(height) * p.Zoom * phase * 16.0f)));
}

}  // namespace

void CScrEfcMgr::RenderProceduralMist(SScrEfc* effect) {
  SScrEfcProceduralMist& p = effect->param.proceduralMist;
  if (!KernelAssert(p.Detail >= 0 && p.Detail <= MIST_DETAIL_MAX, "false", SOURCE, __LINE__)) {
    Refuse();
    return;
  }
  const float pitch = p.WindPitch * DEGREE;
  p.wind[0] = std::sin(pitch) * p.WindPower;
  p.wind[1] = 0.0f;
  p.wind[2] = std::cos(pitch) * p.WindPower;
  p.wind[3] = 0.0f;
  MotionStep(p);

  // The noise image: 64 x 32 grey texels from the effect's seed.
  gMtRandom.SetSeed(static_cast<uint32_t>(p.Seed));
  const uint32_t noise = WorkArea();
  UploadNoiseTile(noise);
  Gs_SetMistNoise(p.Octaves, p.FreqH, p.FreqV, p.su, p.sv);

  // The octaves summed into the mist picture.
  const int mw = MistWidth(p);
  const int mh = mw / 2;
  const uint32_t mist = AreaAfter(noise, 64, 32);
  Ad(GS_SCISSOR_1, GsScissor(0, static_cast<uint32_t>(mw - 1), 0, static_cast<uint32_t>(mh - 1)));
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_FRAME_1, FrameRegister(mist, mw, PSM_32));
  Ad(GS_PRIM, PRIM_SPRITE);
  Ad(GS_RGBAQ, GsRgbaq(0));
  DrawStrips({.width = mw, .height = mh, .strip = 64, .textured = false});
  Ad(GS_TEX0_1, TextureRegister(noise, 64, 32, PSM_32));
  Ad(GS_PRIM, PRIM_SPRITE | PRIM_TEXTURED | PRIM_BLENDED);
  const int ox = gGraphEnv.drawOriginX * 16;
  const int oy = gGraphEnv.drawOriginY * 16;
  for (int i = 1; i <= p.Octaves && !BuildFailed(); ++i) {
    Ad(GS_ALPHA_1, Blend(ALPHA_FIX_ADD, i < 8 ? 128u >> i : 0u));
    uint64_t start, end;
    OctaveWindow(p, i, &start, &end);
    for (int x = 0; x < mw && !BuildFailed(); x += 64) {
      AddPatch();
      Ad(GS_ST, start);
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x * 16), static_cast<uint32_t>(oy), 0));
      Ad(GS_ST, end);
      Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + (x + 64) * 16), static_cast<uint32_t>(oy + mh * 16), 0));
    }
  }
  Ad(GS_TEXFLUSH, 0);

  // The mist colour.
  uint32_t colours[SCREFC_CLUT_ENTRIES] = {};
  BuildColorAlphaClut(colours, p.color.value, p.color.key, p.color.count, p.alpha.value, p.alpha.key, p.alpha.count);
  UploadClut(mClutAddress, colours, false);
  Gs_SetMistColor(colours[255]);

  // Two fade layers over the frame.
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  Ad(GS_SCISSOR_1, GsScissor(0, static_cast<uint32_t>(w - 1), 0, static_cast<uint32_t>(h - 1)));
  if (p.Type == 0) {
    Ad(GS_ALPHA_1, ALPHA_BLEND);
  } else if (p.Type == 1) {
    Ad(GS_ALPHA_1, ALPHA_ADD);
  }
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_CLAMP_1, ClampRegister(w, h));
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(mist, mw, mh, PSM_8, mClutAddress));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  for (const float phase : {p.f1, p.f2}) {
    AddPatch();
    Ad(GS_RGBAQ, GsRgbaq(LayerColour(phase)));
    Ad(GS_UV, GsUv(0, 0));
    Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox), static_cast<uint32_t>(oy), 0));
    Ad(GS_UV, LayerExtent(p, phase, w, h));
    Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + w * 16), static_cast<uint32_t>(oy + h * 16), 0));
  }
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::UpdateProceduralMist(SScrEfc* effect) {
  SScrEfcProceduralMist& p = effect->param.proceduralMist;
  MotionStep(p);
  // A packet exists only for a picture width that the renderer accepted.
  const int mw = p.Detail >= 0 && p.Detail <= MIST_DETAIL_MAX ? MistWidth(p) : 0;
  for (int i = 1; i <= p.Octaves && mw > 0; ++i) {
    uint64_t start, end;
    OctaveWindow(p, i, &start, &end);
    for (int x = 0; x < mw; x += 64) {
      uint8_t* q = NextPatch(4);
      if (q == nullptr) {
        break;
      }
      PutAd(q, GS_ST, start);
      PutAd(q + 32, GS_ST, end);
    }
  }
  Gs_SetMistNoise(p.Octaves, p.FreqH, p.FreqV, p.su, p.sv);
  for (const float phase : {p.f1, p.f2}) {
    if (uint8_t* q = NextPatch(5)) {
      PutAd(q, GS_RGBAQ, GsRgbaq(LayerColour(phase)));
      PutAd(q + 48, GS_UV, LayerExtent(p, phase, mFrameWidth, mFrameHeight));
    }
  }
  // The blend byte is 0: the Gs_ mist is added.
  struct MistRecord {
    uint8_t type;
    uint8_t pad[3];
    int32_t values[6];
  };
  static_assert(sizeof(MistRecord) == 28);
  const MistRecord record{0, {}, {128, 0, 0, 128, 0, 0}};
  Gs_AddMistPass(&record);
}
