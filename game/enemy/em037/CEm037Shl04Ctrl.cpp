// The bomb controller of the final boss's orb.
#include "game/enemy/em037/CEm037Shl04Ctrl.h"

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/enemy/em037/CEm037Shl04.h"

// Runs the orb through a repeating bomb cycle held in mSubStep: wait for the interval, make a
// bomb, turn the orb to its target, throw, recover. mCount times the steps and mTimer the whole
// duration, which is tested only in the waiting step, so a bomb already begun is carried through
// to its throw. The bomb is held by a checked link, and a missing orb only skips the orb's part of
// the cycle.
CEm037Shl04Ctrl* CEm037Shl04Ctrl::Create(CEm037* owner, float startDelay, float interval, float duration) {
  return CreateExtra<CEm037Shl04Ctrl>(owner, startDelay, interval, duration);
}

void CEm037Shl04Ctrl::PreMove() {
  CEm037Shell::PreMove();
  mBomb.DropGone();
}

void CEm037Shl04Ctrl::Move() {
  CEm037* boss = RunningBoss("game/CEm037Shl04Ctrl", 94);
  if (boss == nullptr) return;
  CEm037Ball* ball = boss->mBall.Get();
  const float step = mSpeed;
  if (!Started()) return;
  switch (mSubStep) {
    case 1:
      mTimer -= step;
      mCount += step;
      // The interval is tested before the duration, so when both pass in one frame a last bomb is
      // still made.
      if (mCount > mInterval) {
        if (ball != nullptr) ball->PlayMotion(5, 8);
        Sound(51, boss->BodyPos());
        FMATRIX m = ball != nullptr ? ball->mRotation : boss->mBodyMatrix;
        if (ball != nullptr) {
          m.m[3][0] = ball->mPos.x;
          m.m[3][1] = ball->mPos.y;
          m.m[3][2] = ball->mPos.z;
        }
        m.m[3][3] = 1.0f;
        mBomb = CEm037Shl04::Create(boss, 0, &m);
        mCount = 0.0f;
        mBusy = 1;
        mSubStep = 2;
      } else if (mTimer < 0.0f) {
        if (ball != nullptr) ball->PlayMotion(0, 8);
        RequestKill();
      }
      break;
    case 2:
      mCount += step;
      // mCount is not reset on leaving this step, so the throw's limit of 99 also counts from the
      // making: at speed 1 the orb turns on frame 70 and throws on frame 100.
      if (mCount > 69.0f) {
        if (ball != nullptr) ball->FaceTarget(1000.0f);
        mSubStep = 3;
      }
      break;
    case 3:
      mTimer -= step;
      mCount += step;
      if (mCount > 99.0f) {
        if (ball != nullptr) {
          ball->PlayMotion(6, 8);
          ball->FreeSpin();
        }
        // The bomb can end before the throw; then the launch and its sound are skipped, but the
        // cycle goes on.
        if (CEm037Shl04* bomb = mBomb.GetLinked()) {
          bomb->Launch();
          Sound(53, boss->BodyPos());
        }
        mCount = 0.0f;
        mSubStep = 4;
      }
      break;
    default:
      mTimer -= step;
      mCount += step;
      if (mCount > 60.0f) {
        if (ball != nullptr) ball->PlayMotion(0, 8);
        mCount = 0.0f;
        mSubStep = 1;
        mBusy = 0;
      }
      break;
  }
}
