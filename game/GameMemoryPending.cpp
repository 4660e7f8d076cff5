#include "game/GameMemory.h"

// not built yet
void* MemAlloc(CHeapFrame* frame, unsigned size, int) { return frame->Alloc(nullptr, size); }
