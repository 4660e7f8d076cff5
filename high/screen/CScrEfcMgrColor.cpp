// The recolouring kinds: gradation fog and colour correction.
#include "gs/GsScreenPass.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"

using namespace screfc;

namespace {

uint64_t BlendByType(int type) {
  switch (type) {
    case 1: return ALPHA_ADD;
    case 2: return ALPHA_SUBTRACT;
    default: return ALPHA_BLEND;
  }
}

uint32_t Channel(uint32_t colour, int channel) { return (colour >> (8 * channel)) & 0xFF; }

// The frame with every channel but one kept.
uint32_t KeepAllBut(int channel) { return ~(0xFFu << (8 * channel)); }

}  // namespace

void CScrEfcMgr::RecolourFrame(uint64_t picture, uint64_t prim, uint32_t keep) {
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm, keep));
  Ad(GS_TEX0_1, picture);
  Ad(GS_PRIM, prim);
  DrawStrips({.width = w, .height = h, .strip = 64, .sourceWidth = w, .sourceHeight = h});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::RenderGradationFog(SScrEfc* effect) {
  const SScrEfcGradationFog& p = effect->param.gradationFog;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  uint32_t table[SCREFC_CLUT_ENTRIES];
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    const int position = DistancePosition(ViewDistance(IndexDepth(i)), p.StartZ, p.EndZ);
    table[i] = ColourAt(p.color, position) | static_cast<uint32_t>(LevelAt(p.alpha, position, 128) & 0xFF) << 24;
  }
  Gs_SetFog(p.StartZ, p.EndZ, table[64]);

  // The displayed frame's alpha holds the group's depth index.
  const uint64_t depthIndex = TextureRegister(DisplayFrame(), w, h, PSM_8, mClutAddress);
  if (p.Type < 3) {
    UploadClut(mClutAddress, table, false);
    Ad(GS_TEXA, 0);
    Ad(GS_TEST_1, TEST_ALWAYS);
    Ad(GS_TEX1_1, TEX1_NEAREST);
    Ad(GS_CLAMP_1, ClampRegister(w, h));
    Ad(GS_ALPHA_1, BlendByType(p.Type));
    RecolourFrame(depthIndex, PRIM_COPY | PRIM_BLENDED, 0);
    return;
  }
  // Each channel moves by its signed distance from 128, weighted by the fog alpha.
  for (int channel = 0; channel < 3; ++channel) {
    uint32_t shift[SCREFC_CLUT_ENTRIES];
    for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
      const uint32_t c = Channel(table[i], channel);
      const uint32_t a = table[i] >> 24;
      shift[i] = (((c - 128u) * a & 0x7F80u) + 0x4000u) << 17;
    }
    UploadClut(mClutAddress, shift, false);
    Ad(GS_TEST_1, TEST_ALWAYS);
    Ad(GS_TEX1_1, TEX1_NEAREST);
    Ad(GS_ALPHA_1, ALPHA_ADD);
    RecolourFrame(depthIndex, PRIM_COPY | PRIM_BLENDED, KeepAllBut(channel));
  }
}

void CScrEfcMgr::RenderColorCorrection(SScrEfc* effect) {
  const SScrEfcColorCorrection& p = effect->param.colorCorrection;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  // 1. Objects of weight 0 are masked out: the frame's alpha re-laid as an 8-bit index picture
  // and read through the inverted object table.
  RelayAsIndices(DrawFrame(), PSM_16);
  uint32_t objects[SCREFC_CLUT_ENTRIES] = {};
  BuildObjectClut(objects, p.ObjectId);
  for (uint32_t& entry : objects) {
    entry = entry == 0 ? 0xFFFFFFFFu : 0u;
  }
  UploadClut(mClutAddress, objects, false);
  AlphaThroughClut(DrawFrame(), w, h, WorkArea(), w, h * 2);

  // 2, 3. The colour table; its entry 31 goes to the Gs_ overlay.
  uint32_t colours[SCREFC_CLUT_ENTRIES] = {};
  BuildColorAlphaClut(colours, p.color.value, p.color.key, p.color.count, p.alpha.value, p.alpha.key, p.alpha.count);
  Gs_SetColorCorrection(colours[31], p.Type);
  Gs_AddColorCorrectionPass();

  const uint64_t picture = TextureRegister(DrawFrame(), w, h, PSM_8, mClutAddress);
  if (p.Type < 3) {
    // 4. A colour laid over the picture.
    UploadClut(mClutAddress, colours, false);
    Ad(GS_ALPHA_1, BlendByType(p.Type));
    RecolourFrame(picture, PRIM_COPY | PRIM_BLENDED, 0);
    return;
  }
  // 5. A tone curve per channel.
  for (int channel = 0; channel < 3; ++channel) {
    uint32_t curve[SCREFC_CLUT_ENTRIES];
    for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
      curve[i] = Channel(colours[i], channel) << (8 * channel);
    }
    UploadClut(mClutAddress, curve, false);
    RecolourFrame(picture, PRIM_COPY, KeepAllBut(channel));
  }
}
