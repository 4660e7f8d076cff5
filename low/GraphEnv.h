#pragma once
// The draw and display environment record and the draw-environment operations that the
// system core calls.
#include <cstdint>

struct GraphEnv {
  uint8_t frameInterval;     // extra vertical blanks a frame waits for
  uint8_t initialised;
  uint8_t videoStandard;     // 2 NTSC, 3 PAL
  uint8_t interlace;
  int8_t frameFormat;
  int8_t depthFormat;
  uint8_t bufferMode;        // 2: draw into one buffer, present by passes
  uint8_t mergeCircuit;
  int8_t workFormat;
  uint8_t mergeEnable;
  uint8_t mergeAlpha;
  uint8_t field;
  uint8_t bufferIndex;       // half of every double-buffered per-frame structure
  uint8_t vblankMode;        // 0 clear flag, 1 flip, 2 swap at once
  uint8_t frameSubmitted;
  int16_t width;
  int16_t height;
  int16_t displayHeight;
  int16_t copyOffsetX;
  int16_t copyOffsetY;
  int16_t offsetX;
  int16_t offsetY;
  int16_t centring;
  int16_t origin[6];
  int32_t frameCounter;
  int32_t verticalBlanks;    // since the last frame wait
  int32_t statistics[4];
  void* registers;           // the emulated display register block
};

extern GraphEnv gGraphEnv;

void GraphAttachRegisters(int flag);
GraphEnv* GraphSetupFrameBuffers(int clearOnFlip);
void GraphSetClearColor(int r, int g, int b, int a);
void GraphSetOffsetCentered(int x, int y, int centring);
void GraphSetOffsetDirect(int x, int y);
void GraphResetPasses();
bool GraphPassPresent(int bucket);
bool GraphPassCapture(int bucket);
bool GraphPassScanMask(int bucket);
void GraphFlip();
