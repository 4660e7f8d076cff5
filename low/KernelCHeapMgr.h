#pragma once
// A block heap over a fixed area handed in by its owner. The area starts with the block
// map (one byte per block: 0 free, 1 used); the blocks follow, aligned.
#include <cstdint>

#include "low/KernelPoison.h"

class CHeapMgr {
 public:
  // Fails (size 0) when the area cannot hold one block and the alignment pad.
  bool Init(void* pTop, int blockSize, int size, int alignShift);

  // Sanitizer builds only: released runs stay marked used (and unaddressable) a while, at most
  // `runs` of them and `maxBlocks` blocks together (the oldest go free first; a larger run goes
  // free at once), and all of them as soon as an allocation finds no room: a late read through a
  // kept pointer then meets poison rather than the next object. Set after Init; 0 runs (the
  // default) gives released blocks back at once.
  void HoldReleased(int runs, int maxBlocks);
  // A frame's run goes back: free now, or held back a while (HoldReleased).
  void ReturnBlocks(int first, int count);
  // Frees every held run; true when one was held.
  bool FreeHeld();
  // Blocks held back now (0 where nothing is held).
  int GetHeldBlocks() const;

  uint8_t* map = nullptr;   // area start; the block map lies here
  uint8_t* data = nullptr;  // first byte of block 0
  int blockCount = 0;
  int blockSize = 0;        // a multiple of the alignment
  int size = 0;             // whole area in bytes; 0 while not initialised
  int alignShift = 0;
  int useCount = 0;         // heap frames currently holding blocks here

#if GRM_POISON_MEMORY
 private:
  static constexpr int kHeldMax = 64;
  struct HeldRun {
    int32_t first;
    int32_t count;
  };
  HeldRun mHeld[kHeldMax] = {};
  int mHeldOldest = 0;  // ring index of the oldest held run
  int mHeldNum = 0;
  int mHeldBlocks = 0;
  int mHoldRuns = 0;
  int mHoldMaxBlocks = 0;
#endif
};
