#include "game/GameMemory.h"

void* MemAlloc(CHeapFrame*, unsigned, int) { return nullptr; }  // not built yet
void MemFree(CHeapFrame*) {}  // not built yet
