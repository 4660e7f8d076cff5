#pragma once
// Packet OT lists and the draw buckets.
#include <cstdint>

// Resets the packet OT lists, the packet buffer and the draw buckets of the current half.
void GraphResetOtLists();
// The emulated address of bucket 0's tag in the current half: the head of the chain the
// game frame hands to DMA queue 1.
uint32_t GraphBucketChainAddress();
