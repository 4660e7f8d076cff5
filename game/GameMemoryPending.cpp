#include "game/GameMemory.h"

#include <cstdlib>

void* StaticMemAlloc(unsigned size) { return std::calloc(1, size); }  // not built yet
