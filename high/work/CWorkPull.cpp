/*
 * Fills a work's bone frames group by group and settles the create in End. The first failure
 * clears mOk, which turns later AllocBones calls into no-ops and makes End roll back.
 */
#include "high/work/CWorkPull.h"

#include <new>

#include "game/core/GameMemory.h"
#include "high/work/CWorkMove.h"
#include "low/KernelAssert.h"

bool CWorkPull::AllocBones(CBone** bones, int n) {
  if (mOk == 0) return false;
  if (mCapacity - mUsed < n) {
    mOk = 0;
    KernelAssert(false, "FALSE", "high/CWorkPull", 253);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    void* memory = MemAlloc(&mpFrames[mUsed], sizeof(CBone), kMemMode);
    if (memory == nullptr) {
      mOk = 0;
      return false;
    }
    bones[i] = new (memory) CBone();
    // Counted bone by bone, so when the third of five allocations fails, End still releases the
    // two already taken.
    ++mUsed;
  }
  return true;
}

bool CWorkPull::End() {
  if (mpWork == nullptr) return false;
  if (mOk != 0) {
    if (mpCount != nullptr) *mpCount = mUsed;
    return true;
  }
  {
    const CHeapReleaseGroup together;
    for (int i = 0; i < mUsed; ++i) mpFrames[i].Release();
  }
  mUsed = 0;
  gWorkMove.Unlink(mpWork);
  mpWork->mLifeState = WORK_STATE_IDLE;
  // The object lives in its own frame: take the frame out before it is freed.
  CHeapFrame frame;
  frame.MoveFrom(mpWork->mHeapFrame);
  frame.Release();
  mpWork = nullptr;
  return false;
}
