#pragma once
// The game's memory.

// From the program-lifetime frame; null when it is full.
void* StaticMemAlloc(unsigned size);
