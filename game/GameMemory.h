#pragma once
// The game's memory: allocations into heap frames.

class CHeapFrame;

void* MemAlloc(CHeapFrame* frame, unsigned size, int mode);
void MemFree(CHeapFrame* frame);
