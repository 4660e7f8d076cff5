// The frame of the final boss's timed extras.
#include "game/enemy/em037/CEm037ExtraCtrl.h"

#include "game/enemy/em037/CEm037.h"
#include "low/KernelAssert.h"

void CEm037ExtraCtrl::Setup() {
  ++mStep[0];
  mSubStep = 0;
  mTimer = mStartDelay;
}

// With a delay of 2 and speed 1 the timer goes 1, 0, -1; the third call switches over but still
// returns false, and the fourth is the first true.
bool CEm037ExtraCtrl::Started() {
  if (mSubStep != 0) return true;
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    mTimer = mDuration;
    mCount = 0.0f;
    mSubStep = 1;
  }
  return false;
}

CEm037* CEm037ExtraCtrl::RunningBoss(const char* source, int line) {
  switch (mStep[0]) {
    case 0:
      Setup();
      return nullptr;
    case 1:
      break;
    default:
      KernelAssert(false, "false", source, line);
      return nullptr;
  }
  UpdateSpeed();
  CEm037* boss = Owner();
  // The link is tested anew each frame, before the caller touches the boss.
  if (boss == nullptr || boss->mThinkLock != 0) {
    RequestKill();
    return nullptr;
  }
  return boss;
}
