// The passes and lookup tables that the screen-effect renderers share.
#include <cstring>

#include "high/screen/CScrEfcMgr.h"
#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgrShared.h"
#include "high/work/CView.h"
#include "low/EngineDma.h"
#include "low/GraphCVram.h"
#include "low/LittleEndian.h"

namespace screfc {

namespace {

// The matrix getters below hand out its address when there is no current view, so their callers
// can apply the result without a null test.
constexpr FMATRIX IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

}  // namespace

// The low bit of the buffer index, so the result is 0 or 1 whatever the index has counted up to.
int Half() { return gGraphEnv.bufferIndex & 1; }

uint32_t AreaAfter(uint32_t pages, int width, int height) {
  // 32-bit pages are 64 x 32 pixels.
  const int across = (width + 63) / 64;
  // Both counts round up, so a partly filled page counts as used: 320 x 112 gives 5 across and 4
  // down, and the next area starts 20 pages on.
  const int down = (height + 31) / 32;
  // An empty or negative size takes no pages and yields the start page itself.
  return pages + static_cast<uint32_t>(across > 0 && down > 0 ? across * down : 0);
}

uint64_t FrameRegister(uint32_t pages, int width, uint32_t psm, uint32_t mask) {
  // The register counts the buffer width in units of 64 pixels, so a narrower picture is raised to
  // 64 instead of ending up with a width of zero.
  return GsFrame(pages, static_cast<uint32_t>(width < 64 ? 64 : width), psm, mask);
}

uint64_t TextureRegister(uint32_t pages, int width, int height, uint32_t psm, uint32_t clutBlocks) {
  // Rounded up to whole units of 64 texels: a width of 100 gives 2.
  const uint32_t bufferWidth = static_cast<uint32_t>((width + 63) / 64);
  // Frames are addressed in pages but textures in blocks, hence the multiplication. The register
  // holds the texture size as powers of two, so the exact picture edge has to come from
  // ClampRegister. A clutBlocks of 0 means a texture without a lookup table, and then no table
  // load is requested.
  return GsTex0(pages * GRAPH_PAGE_BLOCKS, bufferWidth, psm, static_cast<uint32_t>(GraphSizeLog2(width)),
                static_cast<uint32_t>(GraphSizeLog2(height)), clutBlocks, 0, clutBlocks != 0);
}

uint64_t ClampRegister(int width, int height) {
  // The limits are inclusive, so a width of 640 clamps at texel 639. A size of zero or less clamps
  // to texel 0 rather than wrapping to a huge unsigned value.
  return GsClampRegion(0, static_cast<uint32_t>(width > 0 ? width - 1 : 0), 0,
                       static_cast<uint32_t>(height > 0 ? height - 1 : 0));
}

bool HasView() { return CView::GetCurrent() != nullptr; }

const FMATRIX* WorldView() {
  const CView* view = CView::GetCurrent();
  return view != nullptr ? view->GetWorldView() : &IDENTITY;
}

const FMATRIX* ViewWorld() {
  const CView* view = CView::GetCurrent();
  return view != nullptr ? view->GetViewWorld() : &IDENTITY;
}

const FMATRIX* WorldScreen() {
  const CView* view = CView::GetCurrent();
  return view != nullptr ? view->GetWorldScreen() : &IDENTITY;
}

CurveStep FindStep(const uint8_t* keys, int count, int position) {
  // The count comes from effect data, so it is limited before it bounds the reads from keys.
  count = KeyCount(count);
  for (int i = 0; i < count; ++i) {
    // The first key that reaches the position ends the search, so the keys must ascend. A position
    // before the first key gives i = j = 0 and t = 0, which holds the first value.
    if (keys[i] >= position) {
      const int j = i > 0 ? i - 1 : 0;
      const int span = keys[i] - keys[j];
      // With keys 0 and 100, position 50 gives 50 * 128 / 100 = 64, halfway. On the later key
      // itself t is 128, so Lerp returns that key's value exactly. The span is 0 only for the
      // first key, where the test avoids a division by zero.
      const int t = position == keys[j] || span == 0 ? 0 : (position - keys[j]) * 128 / span;
      return {i, j, t};
    }
  }
  return {-1, 0, 0};
}

// The top byte of the result stays 0; callers that need an alpha add it themselves.
uint32_t LerpColour(uint32_t a, uint32_t b, int t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = Lerp(static_cast<int>((a >> shift) & 0xFF), static_cast<int>((b >> shift) & 0xFF), t);
    out |= static_cast<uint32_t>(c & 0xFF) << shift;
  }
  return out;
}

int LevelAt(const SScrEfcLevelCurve& curve, int position, int missing) {
  const CurveStep s = FindStep(curve.key, curve.count, position);
  return s.i < 0 ? missing : Lerp(curve.value[s.j], curve.value[s.i], s.t);
}

uint32_t ColourAt(const SScrEfcColorCurve& curve, int position) {
  const CurveStep s = FindStep(curve.key, curve.count, position);
  return s.i < 0 ? 0x808080u : LerpColour(curve.value[s.j], curve.value[s.i], s.t);
}

int DistancePosition(float distance, float start, float end) {
  // With start 100 and end 300, distance 150 gives 0.25 * 255 = 63.75, truncated to 63.
  const int p = Vu0FloatToInt((distance - start) / (end - start) * 255.0f);
  return p < 0 ? 0 : (p > 255 ? 255 : p);
}

}  // namespace screfc

using namespace screfc;

namespace {

// Quadword q of an uploaded table holds entries 4q' .. 4q' + 3, with q' being q with its bits 1
// and 2 exchanged: the console's CLUT storage order.
uint32_t ClutSourceQuadword(uint32_t q) { return (q & ~6u) | ((q & 2u) << 1) | ((q & 4u) >> 1); }

// The destination is filled in ascending order and only the source index jumps: quadword 2 takes
// entries 16 to 19, and quadword 4 takes entries 8 to 11.
void WriteClut(uint8_t* quadwords, const uint32_t* entries) {
  for (uint32_t q = 0; q < SCREFC_CLUT_ENTRIES / 4; ++q) {
    const uint32_t* source = entries + ClutSourceQuadword(q) * 4;
    for (uint32_t k = 0; k < 4; ++k) {
      WriteU32LE(quadwords + q * 16 + k * 4, source[k]);
    }
  }
}

// A table assembled in the scratchpad and copied out; nothing is built when it is full.
class ScratchTable {
 public:
  // The size is in quadwords: 256 entries of 4 bytes are 64 quadwords. The result can be null, so
  // ok() must be asked before Set or CopyTo.
  ScratchTable() : bytes_(static_cast<uint8_t*>(cpSprAlloc(SCREFC_CLUT_ENTRIES / 4))) {}
  ~ScratchTable() {
    // The release is given a size and no address, so it may run only when the allocation
    // succeeded. Copying is deleted for the same reason: a second owner would release the space
    // twice.
    if (bytes_ != nullptr) {
      cpSprFree(SCREFC_CLUT_ENTRIES / 4);
    }
  }
  ScratchTable(const ScratchTable&) = delete;
  ScratchTable& operator=(const ScratchTable&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  void Set(int i, uint32_t value) { WriteU32LE(bytes_ + i * 4, value); }
  void CopyTo(uint32_t* out) const {
    for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
      out[i] = ReadU32LE(bytes_ + i * 4);
    }
  }

 private:
  uint8_t* bytes_;
};

}  // namespace

// Covers a rectangle with vertical sprite strips, using whatever registers the caller has set.
// Width and height are in whole pixels, while the offsets x, y, u, v, uEnd and vEnd are in
// sixteenths.
void CScrEfcMgr::DrawStrips(const Strips& s) {
  if (s.width <= 0 || s.height <= 0 || s.strip <= 0) {
    return;
  }
  OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
  const int ox = gGraphEnv.drawOriginX * 16 + s.x;
  const int oy = gGraphEnv.drawOriginY * 16 + s.y;
  // Widened to 64 bits because it is multiplied by x below before the division.
  const int64_t sourceWidth = static_cast<int64_t>(s.sourceWidth) * 16;
  for (int x = 0; x < s.width && !BuildFailed(); x += s.strip) {
    // The last strip is cut at the right edge: a width of 100 with strips of 32 ends with one from
    // 96 to 100.
    const int x1 = x + s.strip < s.width ? x + s.strip : s.width;
    if (s.patch) {
      // Noted before the strip's first register, so a later patch starts at its UV, or at its XYZ2
      // when the strip is untextured.
      AddPatch();
    }
    if (s.textured) {
      // Computed from x each time instead of adding up a step, so rounding does not build up and
      // neighbouring strips agree on their shared edge.
      Ad(GS_UV, GsUv(static_cast<uint32_t>(x * sourceWidth / s.width + s.u), static_cast<uint32_t>(s.v)));
    }
    Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x * 16), static_cast<uint32_t>(oy), s.z));
    if (s.textured) {
      // uEnd and vEnd are added at the far corner of each strip, so they stretch every strip and
      // not the picture once.
      Ad(GS_UV, GsUv(static_cast<uint32_t>(x1 * sourceWidth / s.width + s.u + s.uEnd),
                     static_cast<uint32_t>(s.sourceHeight * 16 + s.v + s.vEnd)));
    }
    Ad(GS_XYZ2, GsXyz2(static_cast<uint32_t>(ox + x1 * 16), static_cast<uint32_t>(oy + s.height * 16), s.z));
  }
}

// The work area and the table at mClutAddress are overwritten on the way. RelayAsIndices must come
// first: its depth test ALWAYS is still in force for the clear, which therefore reaches every
// pixel.
void CScrEfcMgr::WriteDepthToAlpha() {
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  // 1. The depth buffer re-laid so that the upper byte of each depth reads as an 8-bit index.
  RelayAsIndices(DepthBuffer(), PSM_Z16);
  // 2. The displayed frame's alpha cleared.
  Ad(GS_FRAME_1, FrameRegister(DisplayFrame(), w, PSM_32, 0x00FFFFFF));
  Ad(GS_PRIM, PRIM_SPRITE);
  Ad(GS_RGBAQ, GsRgbaq(0));
  DrawStrips({.width = w, .height = h, .strip = 64, .textured = false});
  // 3. 255 minus the index into the displayed frame's alpha.
  uint32_t table[SCREFC_CLUT_ENTRIES];
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    // Index 0 becomes alpha 255 and index 255 becomes alpha 0. The colour bits stay 0 because the
    // frame mask blocks them anyway.
    table[i] = static_cast<uint32_t>(255 - i) << 24;
  }
  UploadClut(mClutAddress, table, false);
  // From here the depth test applies, and pixels that fail it keep the cleared alpha of 0.
  Ad(GS_TEST_1, TEST_GEQUAL);
  AlphaThroughClut(DisplayFrame(), w, h, WorkArea(), w, h * 2);
}

void CScrEfcMgr::RelayAsIndices(uint32_t source, uint32_t sourcePsm) {
  const int w = mFrameWidth;
  const int h = mFrameHeight;
  Ad(GS_TEST_1, TEST_ALWAYS);
  // Nearest sampling moves each 16-bit value whole; filtering would mix neighbouring depths into
  // values that neither of them had.
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_FRAME_1, FrameRegister(WorkArea(), w, PSM_16));
  Ad(GS_TEX0_1, TextureRegister(source, w, h, sourcePsm));
  Ad(GS_PRIM, PRIM_COPY);
  // Strips 32 pixels wide, the texture moved by 8 pixels.
  DrawStrips({.width = w, .height = h * 2, .sourceWidth = w, .sourceHeight = h, .u = 8 * 16});
  // The area just drawn is about to be read as a texture, so the texture buffer must not hold its
  // old contents.
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::AlphaThroughClut(uint32_t destination, int width, int height, uint32_t source, int sourceWidth,
                                  int sourceHeight) {
  // Set mask bits are protected, so only the alpha byte is written and the destination keeps its
  // colour. The lookup table must already be at mClutAddress.
  Ad(GS_FRAME_1, FrameRegister(destination, width, PSM_32, 0x00FFFFFF));
  Ad(GS_TEX0_1, TextureRegister(source, sourceWidth, sourceHeight, PSM_8, mClutAddress));
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_PRIM, PRIM_COPY);
  DrawStrips({.width = width, .height = height, .sourceWidth = sourceWidth, .sourceHeight = sourceHeight});
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::CopyBrightParts(uint32_t half, const SScrEfcLevelCurve& alpha, const uint8_t* objects) {
  const int hw = mFrameWidth / 2;
  const int hh = mFrameHeight / 2;
  // Mode 1 is neither of the two softening modes, so this is a plain reduction and the second
  // destination of 0 is not touched.
  ScalePass(half, DrawFrame(), hw, hh, mFrameWidth, mFrameHeight, 1, 0);
  // Zeroed because the builders leave their output alone when they cannot run, for instance with
  // fewer than two keys. Such a table has alpha 0 throughout, and its pass blackens the picture.
  uint32_t tables[2][SCREFC_CLUT_ENTRIES] = {};
  BuildGrayClut(tables[0], alpha.value, alpha.key, alpha.count);
  BuildObjectClut(tables[1], objects);
  for (const uint32_t* table : tables) {
    UploadClut(mClutAddress, table, false);
    Ad(GS_FRAME_1, FrameRegister(half, hw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(half, hw, hh, PSM_8, mClutAddress));
    // The value 0x89 works out as Cd x As: the picture already there is multiplied by the table's
    // alpha over 128. Alpha 128 keeps a pixel, 64 halves it and 0 blackens it. The second pass
    // works on the result of the first, so the two factors multiply.
    Ad(GS_ALPHA_1, ALPHA_FIX_MULTIPLY);
    Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
    DrawStrips({.width = hw, .height = hh, .sourceWidth = hw, .sourceHeight = hh});
    Ad(GS_TEXFLUSH, 0);
  }
}

// The caller seeds gMtRandom beforehand, and the same seed gives the same tile. The tile is 64 x
// 32 texels of 32 bits and fills exactly one page.
void CScrEfcMgr::UploadNoiseTile(uint32_t pages) {
  Ad(GS_BITBLTBUF, static_cast<uint64_t>(pages * GRAPH_PAGE_BLOCKS) << 32 | 1ull << 48);
  Ad(GS_TRXPOS, 0);
  Ad(GS_TRXREG, 64 | 32ull << 32);
  Ad(GS_TRXDIR, 0);
  OpenGifTag(SCREFC_GIF_IMAGE, 0, 0, 0);
  for (int q = 0; q < 64 * 32 / 4 && !BuildFailed(); ++q) {
    uint8_t* out = NextQuadword();
    for (int k = 0; out != nullptr && k < 4; ++k) {
      // One random byte goes into red, green and blue, with alpha fixed at 128: 0x3C becomes
      // 0x803C3C3C.
      WriteU32LE(out + k * 4, (gMtRandom.GetU32() & 255) * 0x010101u | 0x80000000u);
    }
  }
}

void CScrEfcMgr::UploadClut(uint32_t address, const uint32_t* entries, bool patchable) {
  // The address is in blocks and its field is 14 bits wide; the mask keeps a larger value out of
  // the neighbouring fields.
  Ad(GS_BITBLTBUF, static_cast<uint64_t>(address & 0x3FFF) << 32 | 1ull << 48);
  Ad(GS_TRXPOS, 0);
  Ad(GS_TRXREG, 16 | 16ull << 32);
  Ad(GS_TRXDIR, 0);
  OpenGifTag(SCREFC_GIF_IMAGE, 0, 0, 0);
  if (patchable) {
    // Noted after the image tag, so the patch begins at the first quadword of table data, which is
    // where PatchClut writes.
    AddPatch();
  }
  uint8_t image[SCREFC_CLUT_ENTRIES * 4];
  WriteClut(image, entries);
  for (int q = 0; q < SCREFC_CLUT_ENTRIES / 4; ++q) {
    uint8_t* out = NextQuadword();
    // The packet has no room left, so the rest of the table is given up.
    if (out == nullptr) {
      return;
    }
    std::memcpy(out, image + q * 16, 16);
  }
  Ad(GS_TEXFLUSH, 0);
}

void CScrEfcMgr::PatchClut(const uint32_t* entries) {
  // Rewrites a table uploaded with patchable set, in the same storage order. Patches are taken in
  // sequence, so an update must ask for them in the order in which the render noted them.
  if (uint8_t* quadwords = NextPatch(SCREFC_CLUT_ENTRIES / 4)) {
    WriteClut(quadwords, entries);
  }
}

void CScrEfcMgr::CopyFrame(uint32_t destination, uint32_t source, int width, int height) {
  Ad(GS_FRAME_1, FrameRegister(destination, width, gGraphEnv.framePsm));
  Ad(GS_TEX0_1, TextureRegister(source, width, height, gGraphEnv.framePsm));
  Ad(GS_TEX1_1, TEX1_NEAREST);
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_PRIM, PRIM_COPY);
  DrawStrips({.width = width, .height = height, .strip = 64, .sourceWidth = width, .sourceHeight = height});
  Ad(GS_TEXFLUSH, 0);
}

// Reduces or enlarges a 32-bit picture with linear filtering. Mode 2 and mode 3 soften the result
// further, and any other mode stops after the scaling. Only mode 3 uses the second destination,
// which needs room for dw x dh pixels. The clamp register is left set for the last source read.
void CScrEfcMgr::ScalePass(uint32_t destination, uint32_t source, int dw, int dh, int sw, int sh, int mode,
                           uint32_t second) {
  Ad(GS_FRAME_1, FrameRegister(destination, dw, PSM_32));
  Ad(GS_TEX0_1, TextureRegister(source, sw, sh, PSM_32));
  Ad(GS_TEX1_1, TEX1_LINEAR);
  Ad(GS_TEST_1, TEST_ALWAYS);
  Ad(GS_CLAMP_1, ClampRegister(sw, sh));
  Ad(GS_PRIM, PRIM_COPY);
  DrawStrips({.width = dw, .height = dh, .sourceWidth = sw, .sourceHeight = sh});
  if (mode == 2) {
    // The destination softened onto itself: one texel right, right and down, down.
    Ad(GS_TEX0_1, TextureRegister(destination, dw, dh, PSM_32));
    Ad(GS_CLAMP_1, ClampRegister(dw, dh));
    // A weight of 0x40 is 64/128, an even mix of the picture and its shifted self: 100 and 200
    // give 150.
    Ad(GS_ALPHA_1, Blend(ALPHA_FIX_MIX, 0x40));
    Ad(GS_PRIM, PRIM_COPY | PRIM_BLENDED);
    const int offsets[3][2] = {{16, 0}, {16, 16}, {0, 16}};
    for (const auto& o : offsets) {
      DrawStrips({.width = dw, .height = dh, .sourceWidth = dw, .sourceHeight = dh, .u = o[0], .v = o[1]});
    }
  } else if (mode == 3) {
    // Into the second destination and back, each moved by one texel.
    Ad(GS_FRAME_1, FrameRegister(second, dw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(destination, dw, dh, PSM_32));
    Ad(GS_CLAMP_1, ClampRegister(dw, dh));
    DrawStrips({.width = dw, .height = dh, .sourceWidth = dw, .sourceHeight = dh, .u = 16, .v = 16});
    Ad(GS_FRAME_1, FrameRegister(destination, dw, PSM_32));
    Ad(GS_TEX0_1, TextureRegister(second, dw, dh, PSM_32));
    // The shift of -16 undoes the +16 of the first copy, so the picture ends up where it began.
    DrawStrips({.width = dw, .height = dh, .sourceWidth = dw, .sourceHeight = dh, .u = -16, .v = -16});
  }
  Ad(GS_TEXFLUSH, 0);
}

uint32_t CScrEfcMgr::DepthOfDistance(float distance) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr) {
    return 0;
  }
  const FVECTOR point{0.0f, 0.0f, distance, 1.0f};
  FVECTOR screen;
  // A point straight ahead of the camera is enough, because the depth sought depends on the
  // distance alone.
  Vu0ApplyMatrix(&screen, view->GetViewScreen(), &point);
  const float depth = screen.z / screen.w;
  // Behind the camera (or undefined): 0.
  if (!(depth >= 0.0f)) {
    return 0;
  }
  return static_cast<uint32_t>(Vu0FloatToInt(depth));
}

void CScrEfcMgr::ToWorldFromView(FVECTOR* out, const FVECTOR* in) {
  Vu0ApplyMatrix(out, ViewWorld(), in);
  // Set after the transform, so the result can go through another matrix as a point.
  out->w = 1.0f;
}

float CScrEfcMgr::ViewDistance(float depth) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr) {
    return 0.0f;
  }
  const float n = view->GetNear();
  const float f = view->GetFar();
  const float zn = view->GetDepthNear();
  const float zf = view->GetDepthFar();
  // Inverts the perspective depth: DepthNear gives back the near distance and DepthFar the far
  // one, with the values between spread unevenly. With near 10, far 1000 and depths 65535 and 0,
  // the middle depth 32767.5 lies at about 19.8, not at 505.
  return n * (f * (zn - zf)) / (f - n) / (depth + (n * zn - f * zf) / (f - n));
}

void CScrEfcMgr::BuildObjectClut(uint32_t* out, const uint8_t* objectTable) {
  ScratchTable table;
  if (!table.ok()) {
    return;
  }
  // Alpha up to 128 is object 0; alpha 128 + k is object k.
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    // Index 130 reads object 2 and index 255 reads object 127, so objectTable must hold 128 bytes.
    // The value goes into the alpha byte alone.
    table.Set(i, static_cast<uint32_t>(objectTable[i <= 128 ? 0 : i - 128]) << 24);
  }
  table.CopyTo(out);
}

void CScrEfcMgr::BuildGrayClut(uint32_t* out, const uint8_t* values, const uint8_t* keys, int count) {
  ScratchTable table;
  // A curve needs two keys; with fewer, or with a full scratchpad, out stays as the caller left
  // it.
  if (count < 2 || !table.ok()) {
    return;
  }
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    const CurveStep s = FindStep(keys, count, i);
    const int v = s.i < 0 ? 0 : Lerp(values[s.j], values[s.i], s.t);
    // The level fills all four bytes, so it serves as colour and as alpha: 0x40 becomes
    // 0x40404040. Entries past the last key are 0.
    table.Set(i, static_cast<uint32_t>(v & 0xFF) * 0x01010101u);
  }
  table.CopyTo(out);
}

void CScrEfcMgr::BuildColorClut(uint32_t* out, const uint32_t* colours, const uint8_t* keys, int count) {
  ScratchTable table;
  if (count < 2 || !table.ok()) {
    return;
  }
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    const CurveStep s = FindStep(keys, count, i);
    // Alpha is fixed at 128. Entries past the last key become mid grey instead of black.
    table.Set(i, (s.i < 0 ? 0x808080u : LerpColour(colours[s.j], colours[s.i], s.t)) | 0x80000000u);
  }
  table.CopyTo(out);
}

void CScrEfcMgr::BuildColorAlphaClut(uint32_t* out, const uint32_t* colours, const uint8_t* colourKeys,
                                     int colourCount, const uint8_t* alphas, const uint8_t* alphaKeys,
                                     int alphaCount) {
  ScratchTable table;
  // Colour and alpha have separate keys and counts, and one curve that is too short is enough to
  // leave out untouched.
  if (colourCount < 2 || alphaCount < 2 || !table.ok()) {
    return;
  }
  for (int i = 0; i < SCREFC_CLUT_ENTRIES; ++i) {
    table.Set(i, EvalCurveColor(i, colours, colourKeys, colourCount, alphas, alphaKeys, alphaCount));
  }
  table.CopyTo(out);
}
