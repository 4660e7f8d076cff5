/*
 * Lays out the emulated video memory and keeps the record and register images that describe
 * drawing and display. GraphSetupFrameBuffers turns the formats, sizes and buffer mode already in
 * gGraphEnv into block addresses, so those fields must be filled first; the offset functions
 * derive the drawing origins from the same sizes. GraphFlip switches the colour buffers and
 * rebuilds the display images through GraphGetDisplayBase, whose counterpart GraphGetDrawBase
 * gives the buffer to draw into. The trans alpha and the clamp records are separate small states.
 */
#include "low/GraphEnv.h"

#include "low/GraphRegs.h"
#include "low/KernelStep.h"
#include "win32/WinGsRegs.h"

GraphEnv gGraphEnv;
GraphEnvRegs gGraphEnvRegs[2];
GraphDisplayRegs gGraphDisplayRegs;

namespace {

int CeilDiv(int n, int d) { return (n + d - 1) / d; }

// Blocks covered by a buffer of the drawing size in pages of pageWidth x pageHeight pixels.
int BufferBlocks(int pageWidth, int pageHeight) {
  const GraphEnv& e = gGraphEnv;
  // Partly covered pages count whole. A 640 x 448 buffer in 64 x 32 pages takes 14 * 10 = 140
  // pages, or 4480 blocks.
  return CeilDiv(e.height, pageHeight) * CeilDiv(e.width, pageWidth) * GRAPH_PAGE_BLOCKS;
}

int gTransAlpha = 64;

}  // namespace

// Places the buffers one after another from block 0: colour buffer 0, colour buffer 1 unless the
// mode has one buffer, depth, work area, then textures in what is left. Width must not be 0, as
// the aspect is divided by it.
GraphEnv* GraphSetupFrameBuffers(int clearOnFlip) {
  KernelStep("GraphSetupFrameBuffers");
  GraphEnv& e = gGraphEnv;
  int framePageHeight = 32;
  switch (e.frameFormat) {
    case 0:
      e.framePsm = 2;
      framePageHeight = 64;
      break;
    case 1:
      e.framePsm = 1;
      break;
    default:
      e.framePsm = 0;
      break;
  }

  int depthPageHeight = 0;
  switch (e.depthFormat) {
    case 0:
      e.depthPsm = e.frameFormat != 0 ? 58 : 50;
      e.depthTest = 3;
      e.maxDepth = 65536.0f;
      depthPageHeight = 64;
      break;
    case 1:
      e.depthPsm = 49;
      e.depthTest = 3;
      e.maxDepth = 16777000.0f;
      depthPageHeight = 32;
      break;
    case 2:
      e.depthPsm = 48;
      e.depthTest = 3;
      e.maxDepth = 4294960128.0f;
      depthPageHeight = 32;
      break;
    default:
      e.depthPsm = 0;
      e.depthTest = 0;
      e.maxDepth = 0.0f;
      break;
  }
  e.minDepth = 0.0f;

  int workPageHeight = 0;
  if (e.workFormat == 0) {
    workPageHeight = 64;
  } else if (e.workFormat != -1) {
    workPageHeight = 32;
  }

  e.depthScale = 1.0f;
  e.depthEighth = e.maxDepth * 0.125f;
  e.clearOnFlip = static_cast<uint8_t>(clearOnFlip);

  const int frameSize = BufferBlocks(64, framePageHeight);
  e.frameSize = static_cast<uint16_t>(frameSize);
  e.buffer0Base = 0;
  // With one buffer both bases are 0, so code that picks between them gets the same buffer either
  // way.
  e.buffer1Base = static_cast<uint16_t>(e.buffer0Base + (e.bufferMode != 0 ? frameSize : 0));

  const int depthSize = depthPageHeight ? BufferBlocks(64, depthPageHeight) : 0;
  e.depthSize = static_cast<uint16_t>(depthSize);
  e.depthBase = static_cast<uint16_t>(e.buffer1Base + frameSize);

  const int workSize = workPageHeight ? BufferBlocks(64, workPageHeight) : 0;
  e.workSize = static_cast<uint16_t>(workSize);
  e.workBase = static_cast<uint16_t>(e.depthBase + depthSize);

  // At 640 x 448 with two 32-bit colour buffers, a 32-bit depth buffer and no work area, 16384 -
  // 8960 - 4480 leaves 2944 blocks, and textures run from 13440 to 16384.
  const int freeSize = GRAPH_VRAM_BLOCKS - frameSize * (e.bufferMode != 0 ? 2 : 1) - depthSize - workSize;
  e.freeSize = static_cast<uint16_t>(freeSize);
  e.textureStart = static_cast<uint16_t>(e.workBase + workSize);
  e.textureEnd = static_cast<uint16_t>(e.textureStart + freeSize);

  for (int half = 0; half < 2; ++half) {
    GraphEnvRegs& regs = gGraphEnvRegs[half];
    if (e.bufferMode == 2) {
      regs.frame1 = GsFrame(e.buffer1Base / GRAPH_PAGE_BLOCKS, e.width, e.framePsm);
    }
    if ((e.bufferMode == 1 || e.bufferMode == 2) && !e.interlace) {
      regs.zbuf1 = GsZbuf(e.depthBase / GRAPH_PAGE_BLOCKS, e.depthPsm);
    }
  }

  e.pixelAspect = 1.0f;
  e.displayAspect = 4.0f * e.displayHeight / (3.0f * e.width) * e.pixelAspect;
  return &e;
}

// Uses the width and height at the time of the call, so it has to be called again after a size
// change. At 640 x 448 with centring 0 the drawing origin is 1728, 1824, the top left corner of a
// picture centred on 2048.
void GraphSetOffsetCentered(int x, int y, int centring) {
  GraphEnv& e = gGraphEnv;
  e.offsetX = static_cast<int16_t>(x);
  e.offsetY = static_cast<int16_t>(y);
  e.centring = static_cast<int16_t>(centring);
  e.originLeft = static_cast<int16_t>(GRAPH_ORIGIN - e.width / 2);
  e.originTop = static_cast<int16_t>(GRAPH_ORIGIN - e.height / 2);
  e.drawOriginX = static_cast<int16_t>(GRAPH_ORIGIN - e.width / 2);
  e.drawOriginY = static_cast<int16_t>(centring - e.height / 2 + GRAPH_ORIGIN);
  e.screenOriginX = static_cast<int16_t>(x + GRAPH_ORIGIN);
  e.screenOriginY = static_cast<int16_t>(centring + y + GRAPH_ORIGIN);
}

void GraphSetOffsetDirect(int x, int y) {
  gGraphEnv.copyOffsetX = static_cast<int16_t>(x);
  gGraphEnv.copyOffsetY = static_cast<int16_t>(y);
}

void GraphSetScreenOffset(int x, int y) {
  KernelStep("GraphSetScreenOffset");
  const GraphEnv& e = gGraphEnv;
  if (e.bufferMode == 2) {
    GraphSetOffsetDirect(x, y);
  } else {
    GraphSetOffsetCentered(x, y, (e.height - e.displayHeight) / 2);
  }
}

void GraphSetClearColor(int r, int g, int b, int a) {
  KernelStep("GraphSetClearColor");
  const uint32_t color = (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | static_cast<uint32_t>(a & 0xFF) << 24;
  gGraphEnvRegs[0].clearColor = color;
  gGraphEnvRegs[1].clearColor = color;
}

void GraphMergeOn() { gGraphEnv.mergeCircuit = 1; }
void GraphMergeOff() { gGraphEnv.mergeCircuit = 0; }

void GraphFlip() {
  KernelStep("GraphFlip");
  GraphEnv& e = gGraphEnv;
  for (GraphEnvRegs& regs : gGraphEnvRegs) {
    regs.clearEnable = e.clearOnFlip ? 1 : 0;
    regs.clearColor = (regs.clearColor & 0x7FFFFFFFu) | (e.clearOnFlip ? 0x80000000u : 0u);
  }
  // Must come before the display images are built, since GraphGetDisplayBase reads it. In field
  // mode this switch and the clear flags are all that changes.
  e.displayedBuffer ^= 1;
  if (e.interlace) {
    return;
  }

  const bool merging = e.mergeCircuit != 0;
  uint64_t pmode = static_cast<uint64_t>(e.mergeAlpha) << 8 | 0x60;  // alpha from the fixed value, blend with circuit 2
  if (merging) {
    pmode |= 2;
    if (e.mergeEnable) {
      pmode |= 1;
    }
  }
  gGraphDisplayRegs.pmode = pmode;

  // Base page in bits 0 to 8, width in units of 64 pixels from bit 9, format from bit 15: page
  // 140, width 640 and format 0 give 140 | 10 << 9 = 5260.
  const uint64_t dispfb = static_cast<uint64_t>(GraphGetDisplayBase(0)) |
                          static_cast<uint64_t>(e.framePsm << 6 | e.width / 64) << 9;
  gGraphDisplayRegs.dispfb[0] = dispfb;
  gGraphDisplayRegs.dispfb[1] = dispfb;

  // The display runs 2560 clocks per line: the horizontal magnification spreads the drawing width over them.
  const int magnification = e.width == 640 ? 4 : 5;
  // offsetX counts drawing pixels and is scaled to clocks: an offset of 2 at width 640 moves the
  // NTSC start from 652 to 660.
  const int startX = (e.videoStandard == 3 ? 680 : 652) + e.offsetX * magnification;
  const int startY = (e.videoStandard == 3 ? 36 : 25) + e.centring + e.offsetY;
  const uint64_t display = static_cast<uint64_t>(startX & 0xFFF) | static_cast<uint64_t>(startY & 0x7FF) << 12 |
                           static_cast<uint64_t>((magnification - 1) & 0xF) << 23 |
                           static_cast<uint64_t>((e.width * magnification - 1) & 0xFFF) << 32 |
                           static_cast<uint64_t>((e.displayHeight - 1) & 0x7FF) << 44;
  gGraphDisplayRegs.display[0] = display;
  gGraphDisplayRegs.display[1] = display;
}

void GraphAttachRegisters(int) {
  KernelStep("GraphAttachRegisters");
  gGraphEnv.registers = WinGetGsRegs();
  GraphClearVram();
}

// There is no video memory to clear on this host. The console form bounced a zeroed 256 KB area
// through it, taken from the memory frame and given back at once, which leaves nothing behind.
void GraphClearVram() {}

// A set displayedBuffer means buffer 0 is on show and buffer 1 is drawn; mode 2 draws into buffer
// 1 whatever the flag says.
int GraphGetDrawBase(int inBlocks) {
  const GraphEnv& e = gGraphEnv;
  int base;
  if (e.bufferMode == 2) {
    base = e.buffer1Base;
  } else {
    base = e.displayedBuffer ? e.buffer1Base : e.buffer0Base;
  }
  return inBlocks ? base : base / GRAPH_PAGE_BLOCKS;
}

int GraphGetDisplayBase(int inBlocks) {
  const GraphEnv& e = gGraphEnv;
  int base;
  if (e.bufferMode == 2) {
    base = e.buffer0Base;
  } else {
    base = e.displayedBuffer ? e.buffer0Base : e.buffer1Base;
  }
  return inBlocks ? base : base / GRAPH_PAGE_BLOCKS;
}

void GraphResetTransAlpha() { gTransAlpha = 64; }

void GraphSetTransAlpha(int alpha) {
  // Only the low 16 bits count, read as signed: 0xFFFF is -1 and ends as 0, 0x10040 ends as 64.
  const int value = static_cast<int16_t>(alpha & 0xFFFF);
  gTransAlpha = value < 0 ? 0 : (value > 128 ? 128 : value);
}

// True also when the sum lands exactly on a bound, so a caller stepping the value can stop there:
// 120 + 8 stores 128 and returns true.
bool GraphAddTransAlpha(int delta) {
  int value = gTransAlpha + delta;
  bool atBound = false;
  if (value <= 0) {
    value = 0;
    atBound = true;
  } else if (value >= 128) {
    value = 128;
    atBound = true;
  }
  gTransAlpha = value;
  return atBound;
}

int GraphGetTransAlpha() { return gTransAlpha; }

void GraphClampSetValue(GraphClampRecord* record, int value) {
  record->value = value < 0 ? 0 : (value > 255 ? 255 : value);
}

void GraphClampSetLevel(GraphClampRecord* record, int level) {
  record->level = level < 0 ? 0 : (level > 8 ? 8 : level);
}

void GraphClampSetAmount(GraphClampRecord* record, float amount) {
  record->amount = amount < 0.0f ? 0.0f : amount;
}
