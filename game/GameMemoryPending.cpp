#include "game/GameMemory.h"

void* MemAlloc(CHeapFrame* frame, unsigned size, int mode) { return nullptr; }  // not built yet
