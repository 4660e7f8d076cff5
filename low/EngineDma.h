#pragma once
// The emulated DMA channels and queues, image-transfer packets and the scratchpad pool.
#include <cstdint>

// Serves the enabled channels once (once per frame from the platform frame).
void DmaUpdate();

bool cpDmaAddQueue(uint32_t address, int queue);
// The 160-byte host-to-video-memory image transfer packet into dst; `next` and `pixels` are
// emulated addresses (next 0: none).
bool cpDmaMakeImageTrans(void* dst, uint32_t next, uint32_t pixels, int dbp, int dbw, int psm, int dx, int dy,
                         int width, int height, int mode);
void* cpSprAlloc(unsigned quadwords);
void cpSprFree(unsigned quadwords);
