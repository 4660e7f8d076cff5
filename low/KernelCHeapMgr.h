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
  // kept pointer then meets poison rather than the next object. The runs released inside a
  // release group (CHeapReleaseGroup) count as one. Set after Init; 0 runs (the default) gives
  // released blocks back at once.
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
  friend class CHeapReleaseGroup;
  static constexpr int kHeldMax = 64;       // held releases
  static constexpr int kHeldRunMax = 512;   // held runs among them
  struct HeldRun {
    int32_t first;
    int32_t count;
  };
  // One release: a run, or the runs of a release group.
  struct HeldRelease {
    uint32_t group;  // the release group it came in, 0 alone
    int32_t runs;
    int32_t blocks;
  };
  void FreeOldestRelease();

  HeldRun mRun[kHeldRunMax] = {};
  HeldRelease mRelease[kHeldMax] = {};
  int mRunOldest = 0;      // ring index of the oldest held run
  int mRunNum = 0;
  int mReleaseOldest = 0;  // ring index of the oldest held release
  int mReleaseNum = 0;
  int mHeldBlocks = 0;
  int mHoldRuns = 0;
  int mHoldMaxBlocks = 0;
  static uint32_t sGroup;  // the open release group, 0 when none
  static int sGroupDepth;
#endif
};

// While one lives, the runs every heap is given back count as one release for the hold-back: the
// many frames of what ends together (a work's bones) are held and go free together. Nests.
class CHeapReleaseGroup {
 public:
  CHeapReleaseGroup();
  ~CHeapReleaseGroup();
  CHeapReleaseGroup(const CHeapReleaseGroup&) = delete;
  CHeapReleaseGroup& operator=(const CHeapReleaseGroup&) = delete;
};
