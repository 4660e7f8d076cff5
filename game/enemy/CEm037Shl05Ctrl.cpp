// The pillar controller of the final boss.
#include "game/enemy/CEm037Shl05Ctrl.h"

#include "game/enemy/CEm037.h"
#include "game/enemy/CEm037Shl05.h"
#include "low/KernelAssert.h"

// Waits out a start delay, then creates pillars at an interval until the duration ends, the boss
// is gone or its mThinkLock is set.
CEm037Shl05Ctrl* CEm037Shl05Ctrl::Create(CEm037* owner, float startDelay, float interval, float duration) {
  return CreateExtra<CEm037Shl05Ctrl>(owner, startDelay, interval, duration);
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
  if (!Started()) return;
  mTimer -= mSpeed;
  mCount += mSpeed;
  // The count must pass the interval: at 30 and speed 1 the pillar comes on the 31st count.
  if (mCount > mInterval) {
    CEm037Shl05::Create(boss);
    mCount = 0.0f;
  }
  if (mTimer < 0.0f) RequestKill();
}
