#pragma once
// The emulated DMA channels and queues, image-transfer packets and the scratchpad pool.
#include <cstdint>

// Serves the enabled channels once (once per frame from the platform frame).
void DmaUpdate();

bool cpDmaAddQueue(unsigned address, int queue);
void cpDmaMakeImageTrans(void* dst, const void* next, const void* pixels, int dbp, int dbw, int psm, int dx, int dy,
                         int width, int height, int mode);
void* cpSprAlloc(unsigned quadwords);
void cpSprFree(unsigned quadwords);
