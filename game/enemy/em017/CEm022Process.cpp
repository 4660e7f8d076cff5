// The process of enemy id 40, the member whose loss dissolves the group: it glides toward the
// player in one of eight directions and answers pressure with a blast around itself.
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm022Process";

constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr,          &CEm017::Em40Glide, &CEm017::Em40Blast, nullptr,
    nullptr,            nullptr,          nullptr,            nullptr,            nullptr,
    &CEm017::ActDropIn, &CEm017::ActSwap, &CEm017::ActLaunch, &CEm017::ActKnockBack};

}  // namespace

bool CEm017::Em40IsNear() const { return PlayerNear(350.0f); }

void CEm017::Process40() {
  mDrawUV.Update(mSpeed);
  // A loss of vitality with the player within 500 alerts at once. This branch also takes the place
  // of the glide timing below for the frame.
  if (mHpPrev > Hp()) {
    if (PlayerNear(500.0f)) {
      mPermit = EM017_PERMIT_ALERT;
      mReactTimer = 120.0f;
    }
  } else if (Routine() == 2) {
    // Any frame with the player beyond 350 restarts the 120, so only an unbroken stay close to the
    // gliding enemy raises the alert.
    if (!Em40IsNear()) {
      mReactTimer = 120.0f;
    } else if (EmSubCountDown(mSpeed, &mReactTimer)) {
      mPermit = EM017_PERMIT_ALERT;
      mReactTimer = 120.0f;
    }
  }
  if (mPermit == EM017_PERMIT_ALERT) {
    // The blast starts only from waiting. An alert raised during a glide stays pending and is
    // handed to GlideFlyAndLand until routine 0 comes round.
    if (Routine() == 0) {
      ChangeRoutine(3);
    } else if (Routine() == 3) {
      mPermit = EM017_PERMIT_NONE;
    }
  }
  RunTable(kRoutines, EM017_ROUTINES, kSource, 151);
  mStatusFlags &= ~EM017_STATUS_BUSY;
}

void CEm017::Em40Glide() {
  mFlags |= EM017_FLAG_GUARD_OFF;
  if (SubStep() <= 1) {
    if (!GlideRise()) return;
    const FVECTOR* player = PlayerPos();
    // Without a player the enemy's own position is the target, so the index is always taken from a
    // valid point.
    GetDirVector(GetDirIndex(player != nullptr ? player : &mPos), &Velocity());
    Velocity().x *= 1.0f + 0.25f * mLevel;
    Velocity().z *= 1.0f + 0.25f * mLevel;
    mTimer = Em017Rise(mLevel).frames;
    SetSubStep(2);
  } else if (SubStep() <= 3) {
    if (GlideFlyAndLand(mPermit == EM017_PERMIT_ALERT)) ChangeRoutine(0);
  } else {
    KernelAssert(false, "false", kSource, 276);
  }
}

void CEm017::Em40Blast() {
  mStatusFlags |= EM017_STATUS_ATTACK;
  mFlags |= EM017_FLAG_GUARD_OFF;
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      mTimer2 = 0.0f;
      mPermit = EM017_PERMIT_NONE;
      SetSubStep(1);
      [[fallthrough]];
    case 1: {
      const float f = MotionFrame();
      // The two-frame window allows for uneven motion steps, and substep 2 keeps a second blast
      // from being made inside it.
      if (f > 100.0f && f < 102.0f) {
        CEm022Shl00* blast = CEm022Shl00::Create(this, 0, 0);
        mBlast = blast;
        if (blast != nullptr) blast->Setup();
        SetSubStep(2);
      }
      break;
    }
    case 2:
      break;
    default:
      KernelAssert(false, "false", kSource, 314);
      return;
  }
  // Tested in substeps 1 and 2 alike, so the routine also returns to waiting if the motion ends
  // before the blast was made.
  if (mCharTbl.IsEnd()) ChangeRoutine(0);
}
