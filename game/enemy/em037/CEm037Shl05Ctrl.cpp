// The pillar controller of the final boss.
#include "game/enemy/em037/CEm037Shl05Ctrl.h"

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl05.h"

// Creates a pillar each time mCount passes the interval and keeps no link to it, so pillars
// already made outlive the controller.
CEm037Shl05Ctrl* CEm037Shl05Ctrl::Create(CEm037* owner, float startDelay, float interval, float duration) {
  return CreateExtra<CEm037Shl05Ctrl>(owner, startDelay, interval, duration);
}

void CEm037Shl05Ctrl::Move() {
  CEm037* boss = RunningBoss("game/CEm037Shl05Ctrl", 95);
  if (boss == nullptr) return;
  if (!Started()) return;
  mTimer -= mSpeed;
  mCount += mSpeed;
  // The test is strict: an interval of 60 at speed 1 gives a pillar every 61 frames.
  if (mCount > mInterval) {
    CEm037Shl05::Create(boss);
    mCount = 0.0f;
  }
  if (mTimer < 0.0f) RequestKill();
}
