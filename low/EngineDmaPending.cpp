#include "low/EngineDma.h"

void DmaUpdate() {}  // not built yet

// not built yet
bool cpDmaAddQueue(unsigned, int) { return false; }

// not built yet
void cpDmaMakeImageTrans(void*, const void*, const void*, int, int, int, int, int, int, int, int) {}

namespace {
alignas(16) uint8_t gPendingScratch[1008 * 16];
}

// not built yet
void* cpSprAlloc(unsigned quadwords) { return quadwords <= 1008 ? gPendingScratch : nullptr; }

// not built yet
void cpSprFree(unsigned) {}
