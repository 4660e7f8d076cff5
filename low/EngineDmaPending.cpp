#include "low/EngineDma.h"

void DmaUpdate() {}  // not built yet

// not built yet
bool cpDmaAddQueue(uint32_t, int) { return false; }

// not built yet
bool cpDmaMakeImageTrans(void*, uint32_t, uint32_t, int, int, int, int, int, int, int, int) { return false; }

namespace {
alignas(16) uint8_t gPendingScratch[1008 * 16];
}

// not built yet
void* cpSprAlloc(unsigned quadwords) { return quadwords <= 1008 ? gPendingScratch : nullptr; }

// not built yet
void cpSprFree(unsigned) {}
