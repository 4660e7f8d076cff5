/*
 * Carries a work from creation to destruction through its life state. LinkCreated appends it to a
 * list. RequestKill only marks a created or running work; later move passes turn it dead and then
 * call Kill, so the object outlives the call that asked for its end.
 */
#include "high/work/CWork.h"

#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

CWork::~CWork() = default;

void CWork::PostMove() {}

void CWork::PreMove() {}

bool CWork::RequestKill() {
  switch (mLifeState) {
    case WORK_STATE_CREATED:
    case WORK_STATE_RUNNING:
      OnKillRequest();
      mLifeState = WORK_STATE_KILL_REQUESTED;
      return true;
    case WORK_STATE_IDLE:
    case WORK_STATE_KILL_REQUESTED:
      return true;
    case WORK_STATE_DEAD:
      Kill();
      return true;
    default:
      KernelAssert(false, "false", "high/CWork", 117);
      return false;
  }
}

bool CWork::Kill() {
  if (!KernelAssert(mLifeState == WORK_STATE_CREATED || mLifeState == WORK_STATE_DEAD, "false",
                    "high/CWork", 44)) {
    return false;
  }
  OnExit();
  gWorkMove.Unlink(this);
  mLifeState = WORK_STATE_IDLE;
  // The object lives in its own frame: take the frame out, destroy, then free.
  CHeapFrame frame;
  frame.MoveFrom(mHeapFrame);
  this->~CWork();
  frame.Release();
  return true;
}

void CWork::UpdateSpeed() { mSpeed = gWorkRate.GetRate(mRateMask) * mOwnRate; }

// With speed 0.5, step 1 and floor 0, a timer at 3 loses 0.5 a call and answers true on the sixth.
bool CWork::CountDownByRate(float* timer, float step, float floor) {
  *timer -= step * mSpeed;
  if (*timer > floor) return false;
  *timer = floor;
  return true;
}

bool CWork::LinkCreated(CWork* work, int list) {
  if (!gWorkMove.Link(list, work)) return false;
  work->mLifeState = WORK_STATE_CREATED;
  return true;
}
