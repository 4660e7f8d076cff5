// The outline kinds: edge detect and edge antialias, found from the object ids in the frame's
// alpha channel. (LightScattering, listed with them, draws nothing.)
#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"

using namespace screfc;

void CScrEfcMgr::RenderEdgeDetect(SScrEfc* effect) {
  const SScrEfcEdgeDetect& p = effect->param.edgeDetect;
  if (p.Type != 0 && p.Type != 1) {
    return;
  }
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const uint32_t work = WorkArea();
  const uint32_t shifted = AreaAfter(work, w, h);
  // Each entry: the weighted id in the low byte, its complement in the next.
  uint32_t objects[SCREFC_CLUT_ENTRIES] = {};
  BuildObjectClut(objects, p.ObjectId);
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    const uint32_t g = (static_cast<uint32_t>(i) * (objects[i] >> 24)) >> 7;
    objects[i] = g + (g ^ 0xFF) * 256;
  }
  // Type 0 searches the weighted ids; type 1 each colour byte of the picture, moved by the
  // thickness.
  const int passes = p.Type == 0 ? 1 : 3;
  const int dx = p.Type == 0 ? 16 : p.ThickH * 16;
  const int dy = p.Type == 0 ? 16 : p.ThickV * 16;
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_TEX1_1, TEX1_NEAREST);
  for (int pass = 0; pass < passes; ++pass) {
    uint32_t table[SCREFC_CLUT_ENTRIES];
    for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
      table[i] = p.Type == 0 ? objects[i] : (objects[i] & 0xFF) << (8 * pass);
    }
    UploadClut(mClutAddress, table, false);
    Ad(GS_FRAME_1, FrameRegister(work, w, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(DrawFrame(), w, h, PSM_8, mClutAddress));
    Ad(GS_PRIM, PRIM_COPY);
    DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h});
    // Against a copy of itself moved by one step: where neighbours differ, a difference remains.
    Ad(GS_COLCLAMP, 1);
    Ad(GS_FRAME_1, FrameRegister(shifted, w, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(work, w, h, PSM_32));
    Ad(GS_ALPHA_1, ALPHA_SUBTRACT);
    Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
    DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h, .u = dx, .v = dy, .uEnd = 16, .vEnd = 16});
    Ad(GS_TEXFLUSH, 0);
  }
  // The outlines over the frame.
  Ad(GS_TEXA, ((p.Color >> 24) & 0xFF) + 0x8000);
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_RGBAQ, GsRgbaq(0x80000000u));
  Ad(GS_ALPHA_1, ALPHA_BLEND);
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(shifted, w, h, PSM_24));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::RenderEdgeAntialias(SScrEfc* effect) {
  const SScrEfcEdgeAntialias& p = effect->param.edgeAntialias;
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  const uint32_t work = WorkArea();
  // 1. The edge mask over the frame's alpha.
  uint32_t mask[SCREFC_CLUT_ENTRIES] = {};
  if (p.Type == 0) {
    for (uint32_t i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
      mask[i] = i >= 128 ? i | (i ^ 0x7F) << 8 : 0x8080u;
    }
  } else if (p.Type == 1) {
    BuildGrayClut(mask, p.level.value, p.level.key, p.level.count);
  }
  UploadClut(mClutAddress, mask, false);
  Ad(GS_TEST_1, TEST_ALWAYS);
  AlphaThroughClut(work, w, h, DrawFrame(), w, h);
  // 2. The marked pixels softened: the picture blended with itself moved by one texel.
  Ad(GS_FRAME_1, FrameRegister(work, w, PSM_32, 0xFF000000u));
  Ad(GS_TEX0_1, TextureRegister(DrawFrame(), w, h, gGraphEnv.framePsm));
  Ad(GS_TEX1_1, TEX1_LINEAR);
  DrawStrips({.width = w, .height = h, .strip = 64, .sourceWidth = w, .sourceHeight = h});
  Ad(GS_ALPHA_1, Blend(ALPHA_FIX_MIX, 0x40));
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h, .u = 16, .v = 16});
  Ad(GS_TEXFLUSH, 0);
  // 3. Mode 1 copies the work picture back through an identity table.
  if (p.Mode == 1) {
    WriteLookupCopy(work, w, h);
  }
  // 4. The final blend.
  const uint32_t alpha = p.Alpha & 0xFF000000u;
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), w, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(work, w, h, PSM_32));
  Ad(GS_RGBAQ, GsRgbaq(p.Mode == 2 ? alpha : alpha | 0x808080u));
  Ad(GS_ALPHA_1, ALPHA_BLEND);
  Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
  DrawStrips({.width = w, .height = h, .sourceWidth = w, .sourceHeight = h});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::WriteLookupCopy(uint32_t work, int width, int height) {
  uint32_t identity[SCREFC_CLUT_ENTRIES];
  for (uint32_t i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    identity[i] = i * 0x01010101u;
  }
  UploadClut(mClutAddress, identity, false);
  Ad(GS_FRAME_1, FrameRegister(DrawFrame(), width, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(work, width, height, PSM_8, mClutAddress));
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_PRIM, PRIM_COPY);
  // Whole frames in one band; taller scissors are covered band by band of 64 lines.
  const int scissorHeight = mScissorBottom - mScissorTop + 1;
  const int band = scissorHeight > 63 ? 64 : height;
  for (int y = 0; y < height && !BuildFailed(); y += band) {
    const int lines = y + band < height ? band : height - y;
    DrawStrips({.width = width, .height = lines, .strip = 64, .sourceWidth = width, .sourceHeight = lines, .v = y * 16,
                .uEnd = 9, .vEnd = 9, .y = y * 16});
  }
  Ad(GS_TEXFLUSH, 0);
}
