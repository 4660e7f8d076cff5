#pragma once
// The game's memory: blocks taken into a CHeapFrame that is released whole.
#include "low/KernelCHeapFrame.h"

void* MemAlloc(CHeapFrame* frame, unsigned size, int mode);
