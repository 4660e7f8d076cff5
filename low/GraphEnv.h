#pragma once
// The draw and display environment: one global record describing the display mode, the layout
// of the emulated video memory, the drawing offsets, the double-buffer indices and the frame
// counters. The packet builders, the texture manager and the primitive builders work in it.
#include <cstdint>

#include "low/GraphPass.h"  // the register passes run in this environment

struct GraphEnv {
  uint8_t frameInterval;    // extra vertical blanks a frame waits for
  uint8_t initialised;      // 1 once a display mode is chosen
  uint8_t videoStandard;    // 2 NTSC, 3 PAL
  uint8_t interlace;        // 1 field mode, 0 progressive
  int8_t frameFormat;       // 0 16-bit, 1 24-bit, 2 32-bit
  int8_t depthFormat;       // 0 16-bit, 1 24-bit, 2 32-bit, -1 none
  uint8_t bufferMode;       // 0 one buffer, 1 flipped pair, 2 draw and copy by passes
  uint8_t mergeCircuit;     // 1 while the second read circuit is merged in
  int8_t workFormat;        // 0 16-bit pages, 1 or 2 32-bit pages, -1 none
  uint8_t mergeEnable;
  uint8_t mergeAlpha;
  uint8_t displayedBuffer;  // colour buffer shown in buffer modes 0 and 1
  uint8_t field;            // current interlace field
  uint8_t bufferIndex;      // half of every double-buffered per-frame structure
  uint8_t framePsm;         // 0 32-bit, 1 24-bit, 2 16-bit
  uint8_t depthTest;        // 3 greater, 0 without a depth buffer
  uint8_t depthPsm;         // 48, 49, 50 or 58
  uint8_t clearOnFlip;
  uint8_t vblankMode;       // hook run at each vertical blank
  uint8_t frameSubmitted;   // 1 once the frame's bucket chain is queued
  int16_t width;            // drawing width in pixels
  int16_t height;           // drawing height in pixels
  int16_t displayHeight;    // lines shown
  int16_t copyOffsetX, copyOffsetY;  // buffer mode 2
  int16_t offsetX, offsetY, centring;
  int16_t originLeft;       // 2048 - width / 2
  int16_t originTop;        // 2048 - height / 2
  int16_t drawOriginX;      // 2048 - width / 2
  int16_t drawOriginY;      // centring - height / 2 + 2048
  int16_t screenOriginX;    // offset x + 2048
  int16_t screenOriginY;    // centring + offset y + 2048
  uint16_t depthSize, depthBase;  // in blocks of 256 bytes
  uint16_t frameSize;
  uint16_t buffer0Base, buffer1Base;
  uint16_t workSize, workBase;
  uint16_t freeSize;
  uint16_t textureStart, textureEnd;
  int32_t frameCounter;
  int32_t verticalBlanks;   // vertical blanks since the last frame wait
  int32_t lastFogColor;     // -1 after each frame begin
  float pixelAspect;
  float displayAspect;
  float minDepth;
  float maxDepth;
  float depthScale;
  float depthEighth;
  int32_t statistics[4];
  void* registers;          // the emulated display register block (WinGsRegs)
};

extern GraphEnv gGraphEnv;

// The display-mode tables that fill the record are the system core's (low/Kernel.h).

// Video memory: 16384 blocks of 256 bytes; a page is 32 blocks.
constexpr int GRAPH_VRAM_BLOCKS = 16384;
constexpr int GRAPH_PAGE_BLOCKS = 32;
constexpr int GRAPH_ORIGIN = 2048;

// The register images of one half of the double-buffered environment, and of the display.
// Nothing reads them on this host; they are kept as the console form wrote them.
struct GraphEnvRegs {
  uint64_t frame1;
  uint64_t zbuf1;
  uint64_t xyoffset1;
  uint64_t scissor1;
  uint64_t test1;
  uint64_t clearColor;   // r | g << 8 | b << 16 | a << 24; bit 31 mirrors clear on flip
  uint8_t clearEnable;
};

struct GraphDisplayRegs {
  uint64_t pmode;
  uint64_t dispfb[2];
  uint64_t display[2];
};

extern GraphEnvRegs gGraphEnvRegs[2];
extern GraphDisplayRegs gGraphDisplayRegs;

GraphEnv* GraphSetupFrameBuffers(int clearOnFlip);
void GraphSetOffsetCentered(int x, int y, int centring);
void GraphSetOffsetDirect(int x, int y);
void GraphSetScreenOffset(int x, int y);
void GraphSetClearColor(int r, int g, int b, int a);
void GraphMergeOn();
void GraphMergeOff();
void GraphFlip();
// Takes the emulated display register block (the flag is 0 from the system core) and clears video memory.
void GraphAttachRegisters(int flag);
void GraphClearVram();
// Start of the buffer drawn into / shown: in blocks when inBlocks, else in pages.
int GraphGetDrawBase(int inBlocks);
int GraphGetDisplayBase(int inBlocks);

// The trans alpha read by the translucent blend pass (0..128, 64 at start-up).
void GraphResetTransAlpha();
void GraphSetTransAlpha(int alpha);
bool GraphAddTransAlpha(int delta);
int GraphGetTransAlpha();

// The three-field record of the cutscene colour controls, kept clamped by its setters.
struct GraphClampRecord {
  int32_t value;  // 0..255
  int32_t level;  // 0..8
  float amount;   // never negative
};
void GraphClampSetValue(GraphClampRecord* record, int value);
void GraphClampSetLevel(GraphClampRecord* record, int level);
void GraphClampSetAmount(GraphClampRecord* record, float amount);
