#pragma once
// The game's memory (the program-lifetime frame and the three block heaps) for tests of code
// that allocates with MemAlloc, and its reset between tests.

namespace rigs {

// Gives all of it back: the heaps, the program-lifetime frame and the packet areas taken from it.
void ResetGameMemory();

// Opens the program-lifetime frame and lays the heaps out above it, each only when not already
// there (so the packet areas of a started graphics set-up stay below the heaps).
bool EnsureGameHeaps();

// ResetGameMemory, then EnsureGameHeaps: empty heaps whatever earlier tests left.
bool StartGameHeaps();

}  // namespace rigs
