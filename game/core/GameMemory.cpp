#include "game/core/GameMemory.h"

#include "low/EngineMemory.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

const GameHeapLayout kGameHeapLayouts[GAME_HEAP_COUNT] = {
    {0x10520E0, 2048, 6},  // loaded files, scenes and works above 512 bytes
    {0x560000, 512, 4},    // small works and objects: twice the console's 0x2B0000, as works hold
                           // 8-byte pointers here (a twin-blade fighter is 14,976 bytes)
    {0x1309C0, 512, 6},    // menus, while everything goes to heap 2
};

namespace {

constexpr const char* kSource = "game/GameMemory";

CMemMgr gStaticManager;
CMemFrame gProgramFrame;
CMemFrame gHeapFrame;
CHeapMgr gHeaps[GAME_HEAP_COUNT];
bool gMemoryReady = false;
bool gAllInHeap2 = false;
bool gRetry = false;
CHeapFrame gScratchFrame;
alignas(64) uint8_t gScratchArea[SCRATCH_BUFFER_SIZE];

}  // namespace

void GameMemInit() {
  KernelStep("GameMemInit");
  if (gStaticManager.Init(EngineMemoryTop(), static_cast<int>(ENGINE_MEMORY_SIZE),
                          GAME_STATIC_ALIGN_SHIFT) &&
      gProgramFrame.Open(&gStaticManager)) {
    gMemoryReady = true;
  }
}

bool GameHeapInit() {
  if (!gHeapFrame.Open(&gStaticManager)) return false;
  for (int i = 0; i < GAME_HEAP_COUNT; ++i) {
    const GameHeapLayout& layout = kGameHeapLayouts[i];
    gHeaps[i].Init(gHeapFrame.Alloc(layout.size), layout.blockSize, layout.size, layout.alignShift);
    GameHeapHoldReleased(&gHeaps[i]);
  }
  return true;
}

void GameHeapHoldReleased(CHeapMgr* heap) {
  // A freed work or bone stays poisoned for a while before its blocks serve again.
  heap->HoldReleased(GAME_HEAP_HELD_RUNS, heap->blockCount / GAME_HEAP_HELD_SHARE);
}

bool GameMemReady() { return gMemoryReady; }

void GameMemResetForTest() {
  // Innermost first: the heap frame sits on the program-lifetime frame.
  gScratchFrame.Release();
  gHeapFrame.Close();
  gProgramFrame.Close();
  gStaticManager = CMemMgr{};
  for (CHeapMgr& heap : gHeaps) heap = CHeapMgr{};
  gMemoryReady = false;
  gAllInHeap2 = false;
  gRetry = false;
}

void* MemAlloc(CHeapFrame* frame, unsigned size, int mode) {
  if (!KernelAssert(frame != nullptr, "false", kSource, __LINE__)) return nullptr;
  const bool retry = gRetry && mode != 0;
  int heap;
  if (gAllInHeap2) {
    heap = 2;
  } else if (mode == -2) {
    heap = 1;
  } else if (mode == -1) {
    heap = size <= 512 ? 1 : 0;
  } else if (mode >= 0 && mode < GAME_HEAP_COUNT) {
    heap = mode;
  } else {
    // Not a heap: nothing to take from.
    KernelAssert(false, "false", kSource, __LINE__);
    return nullptr;
  }
  void* result = frame->Alloc(&gHeaps[heap], size);
  if (result == nullptr && retry) {
    const int other = heap == 0 ? 1 : heap == 1 ? 0 : 2;
    result = frame->Alloc(&gHeaps[other], size);
  }
  return result;
}

bool MemFree(CHeapFrame* frame) { return frame != nullptr && frame->Release(); }

void* StaticMemAlloc(unsigned size) {
  if (!KernelAssert(size <= 0x7FFFFFFFu, "false", kSource, __LINE__)) return nullptr;
  return gProgramFrame.Alloc(static_cast<int>(size));
}

void SetAllInHeap2(bool on) { gAllInHeap2 = on; }

void* GetScratchBuffer() {
  if (void* held = gScratchFrame.GetAddress()) return held;
  // A heap that is not laid out yet has no size; asking it would only be reported.
  if (gMemoryReady && gHeaps[0].size != 0) {
    if (void* block = MemAlloc(&gScratchFrame, SCRATCH_BUFFER_SIZE, 0)) return block;
  }
  return gScratchArea;
}

void ReleaseScratchBuffer() { gScratchFrame.Release(); }
void SetMemAllocRetry(bool on) { gRetry = on; }

CMemMgr& GameMemManager() { return gStaticManager; }
CHeapMgr& GameHeap(int index) { return gHeaps[index]; }
