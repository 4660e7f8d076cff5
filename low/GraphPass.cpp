/*
 * Builds runs of GS register writes (clears, buffer copies, blends, state changes) and links them
 * into the draw buckets. A pass collects its writes in a PassScratch in the scratchpad; Add hands
 * them to GraphAddPass, which copies them into the current half of the pass buffer, framed by DMA
 * and GIF tags. gGraphEnv supplies the sizes, buffer bases and the half in use, so
 * GraphResetPasses has to run for a half before its first pass of a frame. The registers keep
 * their values for later drawing and several passes restore only part of what they change, so the
 * order of passes matters. A false result means that a pass was not linked.
 */
#include "low/GraphPass.h"

#include <cmath>
#include <cstring>

#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

GraphPassBuffer gGraphPassBuffer;

int gGraphGlowAlpha = 96;
int gGraphGlowCopyCount = 2;
float gGraphGlowRadius = 2.1f;
float gGraphGlowStartAngle = 0.0f;

namespace {

// 64 pixels is the unit of the FRAME buffer width and the page width of the 32-bit and 16-bit GS
// formats. A drawing width that is no multiple of 64 gets a last strip reaching past it.
constexpr int STRIP_WIDTH = 64;
constexpr uint32_t BLACK = 0x00000000;
constexpr uint32_t WORK_GREY = 0x00808080;  // (128, 128, 128, 0)

// Alpha test methods and fail actions, depth test methods.
constexpr uint32_t ATST_ALWAYS = 1, ATST_GEQUAL = 6;
// Pixels that fail the alpha test still write colour but leave depth alone.
constexpr uint32_t AFAIL_FB_ONLY = 1;
constexpr uint32_t ZTST_ALWAYS = 1, ZTST_GEQUAL = 2;

// A pass assembled in the scratchpad: at most `capacity` register writes, given back when done.
class PassScratch {
 public:
  // A failed allocation leaves data_ null; Put and Add then refuse, so a pass needs no check of
  // its own.
  explicit PassScratch(int capacity)
      : capacity_(capacity), data_(static_cast<uint8_t*>(cpSprAlloc(static_cast<unsigned>(capacity)))) {}
  // GraphAddPass has copied the writes by the time this runs, so nothing in the pass buffer points
  // into the scratchpad.
  ~PassScratch() {
    if (data_ != nullptr) {
      cpSprFree(static_cast<unsigned>(capacity_));
    }
  }
  // A copy would give the same scratchpad area back twice.
  PassScratch(const PassScratch&) = delete;
  PassScratch& operator=(const PassScratch&) = delete;

  // Stores one A+D pair: the value in the low 64 bits, the register address in the high 64. A
  // write beyond the capacity is dropped and remembered in overflow_.
  void Put(uint8_t reg, uint64_t value) {
    if (data_ == nullptr || count_ >= capacity_) {
      overflow_ = true;
      return;
    }
    uint8_t* q = data_ + count_ * 16;
    WriteU64LE(q, value);
    WriteU64LE(q + 8, reg);
    ++count_;
  }

  // After an overflow nothing is linked at all: a cut-off pass could lose its closing restores and
  // leave the GS drawing into the wrong buffer.
  bool Add(int bucket) { return data_ != nullptr && !overflow_ && GraphAddPass(data_, count_, bucket); }

 private:
  int capacity_;
  uint8_t* data_;
  int count_ = 0;
  bool overflow_ = false;
};

const GraphEnv& Env() { return gGraphEnv; }

// XYZ2 takes window coordinates with four fraction bits, so a step of 64 pixels adds 1024.
// Negative offsets work because GsXyz2 keeps the low 16 bits of the sum with the origin.
uint32_t WindowX(int x) { return static_cast<uint32_t>((Env().drawOriginX + x) << 4); }
uint32_t WindowY(int y) { return static_cast<uint32_t>((Env().drawOriginY + y) << 4); }

// GraphGetDrawBase(0) is used as a page number, as FRAME wants it; with argument 1 the result
// serves as the block address that TEX0 wants. The bases kept in Env() are in blocks and are
// divided by GRAPH_PAGE_BLOCKS.
uint64_t DrawFrame() { return GsFrame(GraphGetDrawBase(0), Env().width, Env().framePsm); }
uint64_t WorkFrame() { return GsFrame(Env().workBase / GRAPH_PAGE_BLOCKS, Env().width, 0); }
uint64_t DepthBuffer(bool noWrite = false) { return GsZbuf(Env().depthBase / GRAPH_PAGE_BLOCKS, Env().depthPsm & 0xF, noWrite); }
uint64_t FullScissor() { return GsScissor(0, Env().width - 1, 0, Env().height - 1); }
// Alpha of at least 0x58 passes. A depthTest of 0 switches the depth test off inside GsTest.
uint64_t BaseTest() { return GsTest(ATST_GEQUAL, 0x58, AFAIL_FB_ONLY, Env().depthTest); }
// GsTest turns the alpha test off for this method, but the depth test stays enabled and passes
// everything. Sprites therefore also write their z of 0 unless ZBUF masks depth writes.
uint64_t AlwaysTest() { return GsTest(ATST_ALWAYS, 0, 0, ZTST_ALWAYS); }
// offsetX moves the horizontal origin only. WindowX and WindowY work from the plain origin without
// it.
uint64_t MainOffset() { return GsXyOffset(static_cast<uint32_t>((Env().drawOriginX + Env().offsetX) << 4), static_cast<uint32_t>(Env().drawOriginY << 4)); }

// TEX0 reading a whole buffer of the drawing size as a texture.
uint64_t BufferTexture(int baseBlocks, uint32_t psm) {
  return GsTex0(static_cast<uint32_t>(baseBlocks), static_cast<uint32_t>(Env().width / 64), psm, static_cast<uint32_t>(GraphSizeLog2(Env().width)), static_cast<uint32_t>(GraphSizeLog2(Env().height)));
}

// TEX0 can state only power-of-two sizes, so a height such as 448 is not described exactly; the
// region clamp keeps sampling inside the real picture.
uint64_t RegionClamp() { return GsClampRegion(0, Env().width - 1, 0, Env().height - 1); }

// Untextured sprites in strips over width x height, each strip with its own scissor when asked.
void FillStrips(PassScratch& pass, uint32_t color, int height, bool scissor) {
  for (int x = 0; x < Env().width; x += STRIP_WIDTH) {
    if (scissor) {
      pass.Put(GS_SCISSOR_1, GsScissor(x, x + STRIP_WIDTH - 1, 0, height - 1));
    }
    pass.Put(GS_PRIM, GS_PRIM_SPRITE);
    pass.Put(GS_RGBAQ, GsRgbaq(color));
    pass.Put(GS_XYZ2, GsXyz2(WindowX(x), WindowY(0), 0));
    pass.Put(GS_XYZ2, GsXyz2(WindowX(x + STRIP_WIDTH), WindowY(height), 0));
  }
}

// Textured sprites in strips: the bound texture drawn over the drawing area, moved by (dx, dy).
void CopyStrips(PassScratch& pass, int dx, int dy, int height, uint32_t primFlags) {
  for (int x = 0; x < Env().width; x += STRIP_WIDTH) {
    pass.Put(GS_SCISSOR_1, GsScissor(x, x + STRIP_WIDTH - 1, 0, Env().height - 1));
    pass.Put(GS_PRIM, GS_PRIM_SPRITE | 1u << 4 | 1u << 8 | primFlags);  // textured, UV
    pass.Put(GS_UV, GsUv(static_cast<uint32_t>(x << 4), 0));
    pass.Put(GS_XYZ2, GsXyz2(WindowX(x + dx), WindowY(dy), 0));
    pass.Put(GS_UV, GsUv(static_cast<uint32_t>((x + STRIP_WIDTH) << 4), static_cast<uint32_t>(height << 4)));
    pass.Put(GS_XYZ2, GsXyz2(WindowX(x + STRIP_WIDTH + dx), WindowY(height + dy), 0));
  }
}

bool SingleWrite(uint8_t reg, uint64_t value, int bucket) {
  PassScratch pass(1);
  pass.Put(reg, value);
  return pass.Add(bucket);
}

// The ABE bit of PRIM; without it a sprite ignores ALPHA_1.
constexpr uint32_t PRIM_BLEND = 1u << 6;

}  // namespace

// Resets only the half selected by bufferIndex, so lists built in the other half stay intact. It
// has to follow the change of bufferIndex and precede the new frame's first GraphAddPass.
void GraphResetPasses() {
  KernelStep("GraphResetPasses");
  const int half = gGraphEnv.bufferIndex & 1;
  std::memset(GraphArenaPassHalf(half), 0, 256 * 4);
  gGraphPassBuffer.writeIndex[half] = 0;
  gGraphPassBuffer.passCount[half] = 0;
}

// Lays out a NEXT tag, a GIF tag, the writes and an END tag, count + 3 quadwords in all. One write
// at index 0 fills quadwords 0 to 3 and moves writeIndex to 4. A refusal changes nothing.
bool GraphAddPass(const void* writes, int count, int bucket) {
  if (count < 0 || bucket < 0 || bucket >= GRAPH_BUCKET_COUNT) {
    return false;
  }
  const int half = gGraphEnv.bufferIndex & 1;
  const int index = gGraphPassBuffer.writeIndex[half];
  // The last quadword of a half is never used, so an empty half takes at most 1020 writes.
  if (index + count + 3 > GRAPH_PASS_HALF_QUADWORDS - 1) {
    return false;
  }
  uint8_t* first = GraphArenaPassHalf(half) + index * 16;
  uint8_t* endTag = first + (count + 2) * 16;
  // The tag's transfer covers the GIF tag and the writes, hence count + 1, and the DMA then goes
  // on at the END tag. The same count goes into DIRECTHL, which has to span exactly this data.
  GraphWriteTag(first, GRAPH_DMA_NEXT, static_cast<uint32_t>(count + 1), GraphAddress(endTag), static_cast<uint32_t>(count + 1));
  WriteU64LE(first + 16, GsGifTagLow(static_cast<uint32_t>(count), true, 1));
  WriteU64LE(first + 24, GS_GIF_REG_AD);
  if (count > 0) {
    std::memcpy(first + 32, writes, static_cast<size_t>(count) * 16);
  }
  GraphWriteTag(endTag, GRAPH_DMA_END, 0, 0);
  // The bucket gets both ends of the run, and they have to be complete before they are handed
  // over.
  GraphLinkToBucket(GraphAddress(first), GraphAddress(endTag), bucket);
  ++gGraphPassBuffer.passCount[half];
  gGraphPassBuffer.writeIndex[half] = index + count + 3;
  return true;
}

bool GraphPassBaseEnv(int bucket) {
  KernelStepArg("GraphPassBaseEnv", bucket);
  // The capacity equals the number of writes below; a further register needs a larger one, or the
  // whole pass is refused.
  PassScratch pass(15);
  pass.Put(GS_FBA_1, 0);
  pass.Put(GS_FBA_2, 0);
  pass.Put(GS_PABE, 0);
  pass.Put(GS_TEXA, GsTexa(0x80, 0x80));
  pass.Put(GS_PRMODECONT, 1);
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_TEST_2, BaseTest());
  pass.Put(GS_TEX1_1, GsTex1(true));
  pass.Put(GS_TEX1_2, 0);
  pass.Put(GS_SCISSOR_1, FullScissor());
  pass.Put(GS_SCISSOR_2, FullScissor());
  pass.Put(GS_ZBUF_1, DepthBuffer());
  pass.Put(GS_ZBUF_2, DepthBuffer());
  pass.Put(GS_ALPHA_1, GsAlpha(0, 1, 0, 1));
  pass.Put(GS_ALPHA_2, GsAlpha(0, 1, 0, 1));
  return pass.Add(bucket);
}

// SCANMSK 2 blocks drawing on even lines and 3 on odd lines, so each field draws the lines of its
// own parity.
bool GraphPassScanMask(int bucket) {
  KernelStep("GraphPassScanMask");
  return SingleWrite(GS_SCANMSK, Env().field ? 3 : 2, bucket);
}

// TEXFLUSH makes texture reads that follow see what was drawn or transferred before, which matters
// when a drawn buffer becomes a texture.
bool GraphPassTexFlush(int bucket) {
  KernelStepArg("GraphPassTexFlush", bucket);
  return SingleWrite(GS_TEXFLUSH, 0, bucket);
}

bool GraphClearDepth(int bucket) {
  KernelStepArg("GraphClearDepth", bucket);
  PassScratch pass(64);
  pass.Put(GS_TEST_1, AlwaysTest());
  // The depth buffer is bound as a 32-bit colour buffer, so black sprites set it to 0, the value
  // over which any depth passes a greater-or-equal test.
  pass.Put(GS_FRAME_1, GsFrame(Env().depthBase / GRAPH_PAGE_BLOCKS, Env().width, 0));
  FillStrips(pass, BLACK, Env().displayHeight, true);
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_SCISSOR_1, FullScissor());
  pass.Put(GS_FRAME_1, DrawFrame());
  return pass.Add(bucket);
}

bool GraphPassCapture(int bucket) {
  KernelStep("GraphPassCapture");
  // Nine writes plus six per strip: width 512 takes 57, and the 64 slots hold at most nine strips.
  PassScratch pass(64);
  pass.Put(GS_TEST_1, AlwaysTest());
  pass.Put(GS_TEX0_1, BufferTexture(GraphGetDrawBase(1), Env().framePsm));
  pass.Put(GS_TEX1_1, GsTex1(false));
  pass.Put(GS_CLAMP_1, RegionClamp());
  pass.Put(GS_FRAME_1, WorkFrame());
  CopyStrips(pass, 0, 0, Env().height, 0);
  pass.Put(GS_FRAME_1, DrawFrame());
  pass.Put(GS_SCISSOR_1, FullScissor());
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_TEX1_1, GsTex1(true));
  return pass.Add(bucket);
}

bool GraphPassPresent(int bucket) {
  KernelStep("GraphPassPresent");
  const bool pal = Env().videoStandard == 3;
  // Seven writes plus eleven per strip: at width 512 that is 95 of the 96 slots, so a wider buffer
  // needs more capacity.
  PassScratch pass(96);
  pass.Put(GS_FRAME_1, GsFrame(GraphGetDisplayBase(0), Env().width, Env().framePsm));
  pass.Put(GS_TEST_1, AlwaysTest());
  // The copy below can be shifted or shorter than the buffer; the black fill covers what it leaves
  // bare.
  FillStrips(pass, BLACK, Env().height, true);
  pass.Put(GS_TEX0_1, BufferTexture(Env().workBase, 0));
  pass.Put(GS_TEX1_1, GsTex1(pal));
  pass.Put(GS_CLAMP_1, RegionClamp());
  CopyStrips(pass, Env().copyOffsetX, Env().copyOffsetY, pal ? Env().height : Env().displayHeight, 0);
  pass.Put(GS_FRAME_1, DrawFrame());
  pass.Put(GS_SCISSOR_1, FullScissor());
  return pass.Add(bucket);
}

namespace {

// Copies the draw buffer to textureStart, in the draw buffer's own format. The scaled form moves
// the picture up by dy and restores blending, depth and offset state, but leaves TEST_1 at always;
// the plain form restores TEST_1.
bool Freeze(int bucket, bool scaled) {
  PassScratch pass(64);
  pass.Put(GS_TEST_1, AlwaysTest());
  pass.Put(GS_TEX0_1, BufferTexture(GraphGetDrawBase(1), Env().framePsm));
  pass.Put(GS_TEX1_1, GsTex1(false));
  pass.Put(GS_CLAMP_1, RegionClamp());
  pass.Put(GS_FRAME_1, GsFrame(Env().textureStart / GRAPH_PAGE_BLOCKS, Env().width, Env().framePsm));
  int dy = 0;
  if (scaled) {
    dy = Env().centring;
    if (Env().videoStandard == 3) {
      // The float division keeps the ratio. With centring 16, height 448 and width 512 this gives
      // 16 x 0.875 x 2 = 28 lines.
      dy = static_cast<int>(dy * (static_cast<float>(Env().height) / Env().width) * 2.0f);
    }
  }
  CopyStrips(pass, 0, -dy, Env().height, 0);
  if (scaled) {
    pass.Put(GS_TEXA, GsTexa(0x80, 0x80));
    pass.Put(GS_ALPHA_1, GsAlpha(0, 1, 0, 1));
    pass.Put(GS_SCISSOR_1, FullScissor());
    pass.Put(GS_FRAME_1, DrawFrame());
    pass.Put(GS_ZBUF_1, DepthBuffer());
    pass.Put(GS_XYOFFSET_1, MainOffset());
  } else {
    pass.Put(GS_FRAME_1, DrawFrame());
    pass.Put(GS_SCISSOR_1, FullScissor());
    pass.Put(GS_TEST_1, BaseTest());
  }
  return pass.Add(bucket);
}

// Blends the work buffer onto the draw buffer with (Cs - Cd) x FIX + Cd.
void BlendWork(PassScratch& pass, uint32_t fix, int dx, int dy) {
  pass.Put(GS_ALPHA_1, GsAlpha(0, 1, 2, 1, fix));
  CopyStrips(pass, dx, dy, Env().height, PRIM_BLEND);
}

void BindWork(PassScratch& pass) {
  pass.Put(GS_TEST_1, AlwaysTest());
  pass.Put(GS_TEX0_1, BufferTexture(Env().workBase, 0));
  pass.Put(GS_TEX1_1, GsTex1(false));
  pass.Put(GS_CLAMP_1, RegionClamp());
}

void RestoreAfterBlend(PassScratch& pass) {
  pass.Put(GS_ALPHA_1, GsAlpha(0, 1, 0, 1));
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_SCISSOR_1, FullScissor());
  pass.Put(GS_TEX1_1, GsTex1(true));
}

}  // namespace

bool GraphPassFreeze(int bucket) {
  KernelStepArg("GraphPassFreeze", bucket);
  return Freeze(bucket, false);
}
bool GraphPassFreezeScaled(int bucket) {
  KernelStepArg("GraphPassFreezeScaled", bucket);
  return Freeze(bucket, true);
}

bool GraphPassRestoreOffset(int bucket) { return SingleWrite(GS_XYOFFSET_1, MainOffset(), bucket); }
bool GraphPassRestoreFrame(int bucket) {
  KernelStepArg("GraphPassRestoreFrame", bucket);
  return SingleWrite(GS_FRAME_1, DrawFrame(), bucket);
}
bool GraphPassTexaOpaque(int bucket) {
  KernelStepArg("GraphPassTexaOpaque", bucket);
  return SingleWrite(GS_TEXA, GsTexa(0x80, 0x00), bucket);
}
bool GraphPassTexaDefault(int bucket) {
  KernelStepArg("GraphPassTexaDefault", bucket);
  return SingleWrite(GS_TEXA, GsTexa(0x80, 0x80), bucket);
}
bool GraphPassRestoreDepth(int bucket) {
  KernelStepArg("GraphPassRestoreDepth", bucket);
  return SingleWrite(GS_ZBUF_1, DepthBuffer(), bucket);
}

// Leaves FRAME_1 on the work buffer and TEST_1 at always, so later drawing lands there until
// another pass such as GraphResetDrawEnv sets them. SCISSOR_1 is not set here, so the one in force
// limits the fill.
bool GraphPassWorkClearGrey(int bucket) {
  PassScratch pass(36);
  pass.Put(GS_TEST_1, AlwaysTest());
  pass.Put(GS_FRAME_1, WorkFrame());
  FillStrips(pass, WORK_GREY, Env().height, false);
  pass.Put(GS_TEXFLUSH, 0);
  return pass.Add(bucket);
}

bool GraphPassGlow(int bucket) {
  const int copies = gGraphGlowCopyCount;
  // The alpha is shared between the centred blend and the copies: 96 with two copies gives 32 for
  // each of three blends. On the GS a FIX of 128 stands for 1.0.
  const uint32_t fix = static_cast<uint32_t>(copies < 1 ? gGraphGlowAlpha : gGraphGlowAlpha / (copies + 1));
  // Eight writes plus 49 per blend at width 512, so up to nine copies fit.
  PassScratch pass(512);
  BindWork(pass);
  BlendWork(pass, fix, 0, 0);
  for (int k = 0; k < copies; ++k) {
    // Spreads the copies evenly over a circle. The casts cut toward zero: radius 2.1 with two
    // copies gives the offsets (2, 0) and (-2, 0).
    const float a = gGraphGlowStartAngle + static_cast<float>(k) * 6.2831855f / static_cast<float>(copies);
    BlendWork(pass, fix, static_cast<int>(gGraphGlowRadius * std::cos(a)), static_cast<int>(gGraphGlowRadius * std::sin(a)));
  }
  RestoreAfterBlend(pass);
  return pass.Add(bucket);
}

bool GraphPassBeginOpaque(int bucket) {
  KernelStepArg("GraphPassBeginOpaque", bucket);
  PassScratch pass(3);
  // Depth is tested greater-or-equal here whatever Env().depthTest says; GraphPassEndOpaque goes
  // back to the environment's method.
  pass.Put(GS_TEST_1, GsTest(ATST_GEQUAL, 0x58, AFAIL_FB_ONLY, ZTST_GEQUAL));
  pass.Put(GS_ZBUF_1, DepthBuffer());
  pass.Put(GS_FRAME_1, DrawFrame());
  return pass.Add(bucket);
}

bool GraphPassEndOpaque(int bucket) {
  KernelStepArg("GraphPassEndOpaque", bucket);
  PassScratch pass(3);
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_ZBUF_1, DepthBuffer());
  pass.Put(GS_FRAME_1, DrawFrame());
  return pass.Add(bucket);
}

bool GraphPassWorkClearBlack(int bucket) {
  PassScratch pass(96);
  pass.Put(GS_FRAME_1, WorkFrame());
  // The always-passing depth test would write the sprites' z of 0, so depth writes are masked
  // during the fill to keep the scene's depth. FRAME_1 stays on the work buffer afterwards.
  pass.Put(GS_ZBUF_1, DepthBuffer(true));
  pass.Put(GS_TEST_1, AlwaysTest());
  FillStrips(pass, BLACK, Env().height, true);
  pass.Put(GS_ZBUF_1, DepthBuffer());
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_TEXFLUSH, 0);
  return pass.Add(bucket);
}

bool GraphPassTransBlend(int bucket) {
  PassScratch pass(96);
  BindWork(pass);
  BlendWork(pass, static_cast<uint32_t>(GraphGetTransAlpha()), 0, 0);
  RestoreAfterBlend(pass);
  return pass.Add(bucket);
}

// Brings context 1 back to the main drawing state after passes that leave it changed. ALPHA_1,
// TEX0_1 and CLAMP_1 are not touched.
bool GraphResetDrawEnv(int bucket) {
  KernelStepArg("GraphResetDrawEnv", bucket);
  PassScratch pass(6);
  pass.Put(GS_TEX1_1, GsTex1(true));
  pass.Put(GS_TEST_1, BaseTest());
  pass.Put(GS_SCISSOR_1, FullScissor());
  pass.Put(GS_FRAME_1, DrawFrame());
  pass.Put(GS_ZBUF_1, DepthBuffer());
  pass.Put(GS_XYOFFSET_1, MainOffset());
  return pass.Add(bucket);
}

bool GraphPassTexaOpaqueOffset(int bucket) {
  // Both passes are tried even when the first fails, so a false result can still leave one of them
  // linked.
  const bool first = GraphPassTexaOpaque(bucket);
  const bool second = GraphPassRestoreOffset(bucket);
  return first && second;
}

bool GraphPassOffsetTexaDefault(int bucket) {
  const bool first = GraphPassRestoreOffset(bucket);
  const bool second = GraphPassTexaDefault(bucket);
  return first && second;
}
