// The shared step of the final boss's shot controllers.
#include "game/enemy/em037/CEm037ShotCtrl.h"

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037ShlEffCtrl.h"
#include "low/KernelAssert.h"

// Index 0 is a valid record, so Timing can still be read when the boss is gone.
int CEm037ShotCtrl::RecordIndex() {
  CEm037* boss = Owner();
  return boss != nullptr ? boss->ShotRecordIndex() : 0;
}

// The base step runs first; then references to glows that have ended are dropped before Move can
// flash them.
void CEm037ShotCtrl::PreMove() {
  CEm037Shell::PreMove();
  for (TWorkRef<CEm037ShlEffCtrl>& g : mGlow) g.DropGone();
}

// The step advances before the boss is looked up, so without a boss Move reaches step 1 on its
// next call and removes the controller there.
void CEm037ShotCtrl::Setup() {
  mStep[0] = 1;
  mSubStep = 0;
  if (Owner() == nullptr) return;
  Place();
  mTimer = Timing().firstDelay;
}

void CEm037ShotCtrl::FlashGlows() {
  for (const TWorkRef<CEm037ShlEffCtrl>& ref : mGlow) {
    if (CEm037ShlEffCtrl* g = ref.GetLinked()) g->Flash();
  }
}

bool CEm037ShotCtrl::VolleySoundAt(FVECTOR* at) {
  CEm037* boss = Owner();
  if (boss == nullptr) return false;
  *at = boss->BodyPos();
  return true;
}

void CEm037ShotCtrl::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1: {
      UpdateSpeed();
      CEm037* boss = Owner();
      if (boss == nullptr || boss->mThinkLock != 0) {
        RequestKill();
        return;
      }
      const SEm037ShotTiming t = Timing();
      switch (mSubStep) {
        case 0:
          Follow();
          mTimer -= mSpeed;
          // The timer must fall below zero: at speed 1 a delay of 10 ends on the eleventh frame.
          if (mTimer < 0.0f) {
            OnFirstDelayEnd();
            mSubStep = 1;
            mVolleys = 0;
            mInterval = 0.0f;
            mTimer = t.fireTime;
          }
          break;
        case 1:
          Follow();
          mTimer -= mSpeed;
          mInterval += mSpeed;
          // The interval starts at zero, so the first volley also waits a full one. The excess is
          // dropped, not carried over to the next volley.
          if (mInterval > t.interval) {
            FireVolley();
            FlashGlows();
            FVECTOR at{};
            if (VolleySoundAt(&at)) Sound(44, at);
            mInterval = 0.0f;
            ++mVolleys;
            if (mVolleys >= t.volleys) mSubStep = 2;
          }
          break;
        // The fire time has been running since the first delay ended, so this step waits only for
        // what the volleys left of it.
        default:
          mTimer -= mSpeed;
          if (mTimer < 0.0f) {
            mFinished = 1;
            RequestKill();
          }
          break;
      }
      break;
    }
    default:
      KernelAssert(false, "false", "game/CEm037Shl00Ctrl", 92);
      break;
  }
}
