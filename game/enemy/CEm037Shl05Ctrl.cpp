// The pillar controller of the final boss.
#include "game/enemy/CEm037Shl05Ctrl.h"

#include "game/enemy/CEm037.h"
#include "game/enemy/CEm037Shl05.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

CEm037Shl05Ctrl* CEm037Shl05Ctrl::Create(CEm037* owner, float startDelay, float interval, float duration) {
  CWorkPull pull;
  CEm037Shl05Ctrl* ctrl = pull.Start<CEm037Shl05Ctrl>(EM037_SHELL_WORK_LIST);
  if (ctrl == nullptr || !pull.End()) return nullptr;
  ctrl->mpOwner = owner;
  ctrl->mStartDelay = startDelay;
  ctrl->mInterval = interval;
  ctrl->mDuration = duration;
  return ctrl;
}

void CEm037Shl05Ctrl::Setup() {
  ++mStep[0];
  mSubStep = 0;
  mTimer = mStartDelay;
}

void CEm037Shl05Ctrl::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      return;
    case 1:
      break;
    default:
      KernelAssert(false, "false", "game/CEm037Shl05Ctrl", 95);
      return;
  }
  UpdateSpeed();
  CEm037* boss = Owner();
  if (boss == nullptr || boss->mThinkLock != 0) {
    RequestKill();
    return;
  }
  mTimer -= mSpeed;
  if (mSubStep == 0) {
    if (mTimer < 0.0f) {
      mTimer = mDuration;
      mCount = 0.0f;
      mSubStep = 1;
    }
    return;
  }
  mCount += mSpeed;
  if (mCount > mInterval) {
    CEm037Shl05::Create(boss);
    mCount = 0.0f;
  }
  if (mTimer < 0.0f) RequestKill();
}
