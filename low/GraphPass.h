#pragma once
// The per-frame register passes of the draw environment: runs of A+D register writes kept in
// a double-buffered pass buffer and linked into the draw buckets.
#include <cstdint>

struct GraphPassBuffer {
  int32_t writeIndex[2];  // in quadwords, per frame half
  int32_t passCount[2];
};
extern GraphPassBuffer gGraphPassBuffer;

constexpr int GRAPH_PASS_HALF_QUADWORDS = 1024;

// Screen-pass parameters.
extern int gGraphGlowAlpha;        // 96
extern int gGraphGlowCopyCount;    // 2
extern float gGraphGlowRadius;     // 2.1 pixels
extern float gGraphGlowStartAngle; // 0.0

void GraphResetPasses();
// Adds `count` register writes (16 bytes each: the 64-bit data, then the register address in
// the next 64 bits, little-endian) to the current half and links them into the bucket.
bool GraphAddPass(const void* writes, int count, int bucket);

bool GraphPassBaseEnv(int bucket);
bool GraphPassScanMask(int bucket);
bool GraphPassTexFlush(int bucket);
bool GraphClearDepth(int bucket);
bool GraphPassCapture(int bucket);
bool GraphPassPresent(int bucket);
bool GraphPassFreeze(int bucket);
bool GraphPassFreezeScaled(int bucket);
bool GraphPassRestoreOffset(int bucket);
bool GraphPassRestoreFrame(int bucket);
bool GraphPassTexaOpaque(int bucket);
bool GraphPassTexaDefault(int bucket);
bool GraphPassRestoreDepth(int bucket);
bool GraphPassWorkClearGrey(int bucket);
bool GraphPassGlow(int bucket);
bool GraphPassBeginOpaque(int bucket);
bool GraphPassEndOpaque(int bucket);
bool GraphPassWorkClearBlack(int bucket);
bool GraphPassTransBlend(int bucket);
bool GraphResetDrawEnv(int bucket);
bool GraphPassTexaOpaqueOffset(int bucket);
bool GraphPassOffsetTexaDefault(int bucket);
