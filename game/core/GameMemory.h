#pragma once
// The game's memory: a program-lifetime memory frame on the static area (StaticMemAlloc)
// and three block heaps above it, from which objects take blocks into a CHeapFrame
// (MemAlloc) that is released whole (MemFree).
#include "low/KernelCHeapFrame.h"
#include "low/KernelCHeapMgr.h"
#include "low/KernelCMemFrame.h"
#include "low/KernelCMemMgr.h"

constexpr int GAME_HEAP_COUNT = 3;
// Sanitizer builds: released runs a game heap holds back before reuse, and the share of its blocks
// they may take together (1/16).
constexpr int GAME_HEAP_HELD_RUNS = 32;
constexpr int GAME_HEAP_HELD_SHARE = 16;
constexpr int GAME_STATIC_ALIGN_SHIFT = 6;

// The heaps' areas, block sizes and alignments: 0 large data, 1 small objects, 2 menus.
struct GameHeapLayout {
  int size;
  int blockSize;
  int alignShift;
};
extern const GameHeapLayout kGameHeapLayouts[GAME_HEAP_COUNT];

// Sets up the static area's manager and opens the program-lifetime frame on it.
void GameMemInit();
// Opens the heap frame on the static area and lays the three heaps out in it.
bool GameHeapInit();
// Sanitizer builds: the heap holds its released runs back as the game heaps do (every block heap
// of the game takes this after its Init).
void GameHeapHoldReleased(CHeapMgr* heap);
// True once the program-lifetime frame is open.
bool GameMemReady();
// Closes the heap frame and the program-lifetime frame, forgets the static area and the heaps
// and turns both switches off, so that GameMemInit and GameHeapInit start afresh (between tests).
void GameMemResetForTest();

// Allocates size bytes into the empty frame. Mode -1: heap 1 up to 512 bytes, heap 0
// above; -2: heap 1; 0..2: that heap. The all-in-heap-2 switch overrides the choice;
// the retry switch allows one more try with heaps 0 and 1 exchanged (not for mode 0).
void* MemAlloc(CHeapFrame* frame, unsigned size, int mode);
// Releases the frame's blocks; true when it held some.
bool MemFree(CHeapFrame* frame);
// From the program-lifetime frame; null when it is full.
void* StaticMemAlloc(unsigned size);

void SetAllInHeap2(bool on);
void SetMemAllocRetry(bool on);

// A 0x40000-byte buffer for one operation at a time (the rendering layer's VRAM work), given
// back with ReleaseScratchBuffer: from heap 0 once the heaps exist, before that (or when heap 0
// is full) a dedicated static buffer, so that it never overlaps live data and is never null.
constexpr unsigned SCRATCH_BUFFER_SIZE = 0x40000;
void* GetScratchBuffer();
void ReleaseScratchBuffer();

// The manager of the static area and the three heaps.
CMemMgr& GameMemManager();
CHeapMgr& GameHeap(int index);
