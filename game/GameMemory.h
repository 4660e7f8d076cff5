#pragma once
// The game's allocation policy over its block heaps.

class CHeapFrame;

// Allocates size bytes into the given empty frame; null when there is no room.
void* MemAlloc(CHeapFrame* frame, unsigned size, int mode);
