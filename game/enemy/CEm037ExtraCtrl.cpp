// The frame of the final boss's timed extras.
#include "game/enemy/CEm037ExtraCtrl.h"

void CEm037ExtraCtrl::Setup() {
  ++mStep[0];
  mSubStep = 0;
  mTimer = mStartDelay;
}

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
