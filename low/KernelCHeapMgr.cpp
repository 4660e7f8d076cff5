/*
 * Lays a block map and aligned blocks over the owner's area and takes released runs back into the
 * map. In sanitizer builds two rings can delay that, both oldest first: one lists the held runs,
 * the other the releases they belong to, whose run counts say how many entries to pop together.
 * HoldReleased sets the limits, ReturnBlocks queues or frees a run, and FreeHeld empties both
 * rings. In other builds a returned run goes free at once.
 */
#include "low/KernelCHeapMgr.h"

#include <cstring>

#include "low/KernelAssert.h"
#include "low/KernelFence.h"

namespace {
constexpr const char* kSource = "low/KernelCHeapMgr";
}

bool CHeapMgr::Init(void* pTop, int blockSizeIn, int sizeIn, int shift) {
  KernelAssert(pTop != nullptr, "pTop", kSource, __LINE__);
  size = sizeIn;
  // A null area, a non-positive block or area size or an alignment that does not fit a
  // 32-bit word would make the sums below meaningless: such a heap stays uninitialised.
  if (pTop == nullptr || blockSizeIn <= 0 || sizeIn <= 0 || shift < 0 || shift > 30) {
    size = 0;
    return false;
  }
  const unsigned align = 1u << shift;
  if (static_cast<unsigned>(sizeIn) < static_cast<unsigned>(blockSizeIn) + align) {
    size = 0;
    return false;
  }
  alignShift = shift;
  map = static_cast<uint8_t*>(pTop);
  blockSize = static_cast<int>((static_cast<unsigned>(blockSizeIn) + align - 1) & ~(align - 1));
  useCount = 0;
  // One alignment unit is set aside for the gap after the map, and each block costs its size plus
  // one map byte. With block size 100, area 1000 and shift 4, blocks grow to 112 bytes and (1000 -
  // 16) / 113 gives 8; from an aligned top the data runs from byte 16 to 912.
  blockCount = static_cast<int>((static_cast<unsigned>(sizeIn) - align) /
                                (static_cast<unsigned>(blockSize) + 1));
  const uintptr_t afterMap = reinterpret_cast<uintptr_t>(map) + static_cast<uintptr_t>(blockCount);
  const uintptr_t aligned = (afterMap + align - 1) & ~static_cast<uintptr_t>(align - 1);
  data = map + (aligned - reinterpret_cast<uintptr_t>(map));
  // The owner hands the whole area over (it may have held another heap before), which nothing
  // beside the frame may still read.
  KernelFence();
  // An earlier heap may have left the area poisoned, so it is opened before the fills write to it;
  // the blocks are poisoned again last.
  KernelUnpoison(map, static_cast<size_t>(sizeIn));
  std::memset(map, 0xFF, static_cast<size_t>(sizeIn));
  std::memset(map, 0, static_cast<size_t>(blockCount));
  KernelPoison(data, static_cast<size_t>(blockCount) * static_cast<size_t>(blockSize));
#if GRM_POISON_MEMORY
  mRunOldest = 0;
  mRunNum = 0;
  mReleaseOldest = 0;
  mReleaseNum = 0;
  mHeldBlocks = 0;
  mHoldRuns = 0;
  mHoldMaxBlocks = 0;
#endif
  return true;
}

#if GRM_POISON_MEMORY

uint32_t CHeapMgr::sGroup = 0;
int CHeapMgr::sGroupDepth = 0;

CHeapReleaseGroup::CHeapReleaseGroup() {
  if (CHeapMgr::sGroupDepth++ > 0) return;
  static uint32_t serial = 0;
  // Only the outermost group takes a serial, and wrap-around skips 0 because that means no group.
  if (++serial == 0) ++serial;
  CHeapMgr::sGroup = serial;
}

CHeapReleaseGroup::~CHeapReleaseGroup() {
  if (--CHeapMgr::sGroupDepth == 0) CHeapMgr::sGroup = 0;
}

void CHeapMgr::HoldReleased(int runs, int maxBlocks) {
  FreeHeld();
  mHoldRuns = runs < 0 ? 0 : (runs > kHeldMax ? kHeldMax : runs);
  mHoldMaxBlocks = maxBlocks;
}

void CHeapMgr::FreeOldestRelease() {
  HeldRelease& oldest = mRelease[mReleaseOldest];
  for (int i = 0; i < oldest.runs; ++i) {
    const HeldRun& run = mRun[mRunOldest];
    std::memset(map + run.first, 0, static_cast<size_t>(run.count));
    mRunOldest = (mRunOldest + 1) % kHeldRunMax;
    --mRunNum;
  }
  mHeldBlocks -= oldest.blocks;
  mReleaseOldest = (mReleaseOldest + 1) % kHeldMax;
  --mReleaseNum;
}

void CHeapMgr::ReturnBlocks(int first, int count) {
  if (mHoldRuns == 0 || count > mHoldMaxBlocks) {
    std::memset(map + first, 0, static_cast<size_t>(count));
    return;
  }
  // Evictions below remove from the other end and move no entries, so this pointer stays good
  // through the loop.
  HeldRelease* newest = mReleaseNum > 0 ? &mRelease[(mReleaseOldest + mReleaseNum - 1) % kHeldMax] : nullptr;
  const bool joins = sGroup != 0 && newest != nullptr && newest->group == sGroup;
  // With limits of 2 runs and 10 blocks, and lone runs of 4 and 5 held, a run of 3 evicts the 4
  // and leaves 8 blocks held.
  while (mRunNum == kHeldRunMax || mHeldBlocks + count > mHoldMaxBlocks || (!joins && mReleaseNum == mHoldRuns)) {
    if (joins && mReleaseNum == 1) {
      // Only the group's own runs are held: this one cannot wait.
      std::memset(map + first, 0, static_cast<size_t>(count));
      return;
    }
    FreeOldestRelease();
  }
  if (joins) {
    ++newest->runs;
    newest->blocks += count;
  } else {
    mRelease[(mReleaseOldest + mReleaseNum) % kHeldMax] = HeldRelease{sGroup, 1, count};
    ++mReleaseNum;
  }
  mRun[(mRunOldest + mRunNum) % kHeldRunMax] = HeldRun{first, count};
  ++mRunNum;
  mHeldBlocks += count;
}

bool CHeapMgr::FreeHeld() {
  if (mReleaseNum == 0) return false;
  while (mReleaseNum > 0) FreeOldestRelease();
  mRunOldest = 0;
  mReleaseOldest = 0;
  return true;
}

int CHeapMgr::GetHeldBlocks() const { return mHeldBlocks; }

#else

CHeapReleaseGroup::CHeapReleaseGroup() = default;
CHeapReleaseGroup::~CHeapReleaseGroup() = default;

void CHeapMgr::HoldReleased(int, int) {}

void CHeapMgr::ReturnBlocks(int first, int count) { std::memset(map + first, 0, static_cast<size_t>(count)); }

bool CHeapMgr::FreeHeld() { return false; }

int CHeapMgr::GetHeldBlocks() const { return 0; }

#endif
