#include "low/KernelCHeapMgr.h"

#include <cstring>

#include "low/KernelAssert.h"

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
  blockCount = static_cast<int>((static_cast<unsigned>(sizeIn) - align) /
                                (static_cast<unsigned>(blockSize) + 1));
  const uintptr_t afterMap = reinterpret_cast<uintptr_t>(map) + static_cast<uintptr_t>(blockCount);
  const uintptr_t aligned = (afterMap + align - 1) & ~static_cast<uintptr_t>(align - 1);
  data = map + (aligned - reinterpret_cast<uintptr_t>(map));
  // The owner hands the whole area over (it may have held another heap before).
  KernelUnpoison(map, static_cast<size_t>(sizeIn));
  std::memset(map, 0xFF, static_cast<size_t>(sizeIn));
  std::memset(map, 0, static_cast<size_t>(blockCount));
  KernelPoison(data, static_cast<size_t>(blockCount) * static_cast<size_t>(blockSize));
#if GRM_POISON_MEMORY
  mHeldOldest = 0;
  mHeldNum = 0;
  mHeldBlocks = 0;
  mHoldRuns = 0;
  mHoldMaxBlocks = 0;
#endif
  return true;
}

#if GRM_POISON_MEMORY

void CHeapMgr::HoldReleased(int runs, int maxBlocks) {
  FreeHeld();
  mHoldRuns = runs < 0 ? 0 : (runs > kHeldMax ? kHeldMax : runs);
  mHoldMaxBlocks = maxBlocks;
}

void CHeapMgr::ReturnBlocks(int first, int count) {
  if (mHoldRuns == 0 || count > mHoldMaxBlocks) {
    std::memset(map + first, 0, static_cast<size_t>(count));
    return;
  }
  while (mHeldNum == mHoldRuns || mHeldBlocks + count > mHoldMaxBlocks) {
    // The oldest held run goes free to make room.
    const HeldRun& oldest = mHeld[mHeldOldest];
    std::memset(map + oldest.first, 0, static_cast<size_t>(oldest.count));
    mHeldBlocks -= oldest.count;
    mHeldOldest = (mHeldOldest + 1) % kHeldMax;
    --mHeldNum;
  }
  mHeld[(mHeldOldest + mHeldNum) % kHeldMax] = HeldRun{first, count};
  ++mHeldNum;
  mHeldBlocks += count;
}

bool CHeapMgr::FreeHeld() {
  if (mHeldNum == 0) return false;
  for (; mHeldNum > 0; --mHeldNum) {
    const HeldRun& run = mHeld[mHeldOldest];
    std::memset(map + run.first, 0, static_cast<size_t>(run.count));
    mHeldOldest = (mHeldOldest + 1) % kHeldMax;
  }
  mHeldOldest = 0;
  mHeldBlocks = 0;
  return true;
}

int CHeapMgr::GetHeldBlocks() const { return mHeldBlocks; }

#else

void CHeapMgr::HoldReleased(int, int) {}

void CHeapMgr::ReturnBlocks(int first, int count) { std::memset(map + first, 0, static_cast<size_t>(count)); }

bool CHeapMgr::FreeHeld() { return false; }

int CHeapMgr::GetHeldBlocks() const { return 0; }

#endif
