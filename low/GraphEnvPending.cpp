#include "low/GraphEnv.h"

GraphEnv gGraphEnv{};  // not built yet

void GraphAttachRegisters(int) {}  // not built yet
GraphEnv* GraphSetupFrameBuffers(int) { return &gGraphEnv; }  // not built yet
void GraphSetClearColor(int, int, int, int) {}  // not built yet

// not built yet
void GraphSetOffsetCentered(int x, int y, int centring) {
  gGraphEnv.offsetX = static_cast<int16_t>(x);
  gGraphEnv.offsetY = static_cast<int16_t>(y);
  gGraphEnv.centring = static_cast<int16_t>(centring);
}

// not built yet
void GraphSetOffsetDirect(int x, int y) {
  gGraphEnv.copyOffsetX = static_cast<int16_t>(x);
  gGraphEnv.copyOffsetY = static_cast<int16_t>(y);
}

void GraphResetPasses() {}  // not built yet
bool GraphPassPresent(int) { return false; }  // not built yet
bool GraphPassCapture(int) { return false; }  // not built yet
bool GraphPassScanMask(int) { return false; }  // not built yet
void GraphFlip() {}  // not built yet
