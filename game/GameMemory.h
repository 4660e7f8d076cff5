#pragma once
// The game's block heaps.
#include "low/KernelCHeapFrame.h"

// Allocates size bytes into the empty frame from one of the game's heaps (mode -1: by size).
// Null when there is no room.
void* MemAlloc(CHeapFrame* frame, unsigned size, int mode);
