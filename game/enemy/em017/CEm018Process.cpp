// The process of enemy id 36: leaps high toward the player, hangs, slams down and recovers; its
// special move chains three to six leaps.
#include "game/core/UtilityFunc.h"
#include "game/enemy/em017/CEm017.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm018Process";

// Starting velocity (vy, vz) and its change per unit of speed (dy, dz) for a leap.
struct Leap {
  float vy;
  float vz;
  float dy;
  float dz;
};
// Indexed by mLevel without a check, so the level must be 0 to 3. At level 0 and speed 1, vy falls
// from 60 by 3 a frame and reaches 0 after 20 frames, while vz climbs from 10 to about 12.
constexpr Leap kLeap[4] = {
    {60.0f, 10.0f, -3.0f, 0.1f}, {60.0f, 12.0f, -3.2f, 0.11f}, {60.0f, 12.0f, -3.2f, 0.11f}, {60.0f, 14.0f, -3.5f, 0.12f}};

// The position in the table is the routine number given to ChangeRoutine. Em36Leap serves both 2,
// the single leap, and 4, the chained one.
constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr, &CEm017::Em36Leap,  &CEm017::Em36Strike, &CEm017::Em36Leap,
    nullptr,            nullptr, nullptr,            &CEm017::Em36Slam,   &CEm017::Em36Recover,
    &CEm017::ActDropIn, nullptr, &CEm017::ActLaunch, &CEm017::ActKnockBack};

}  // namespace

bool CEm017::Em36StrikeCone() const {
  const FVECTOR* player = PlayerPos();
  return player != nullptr && UtilCheckViewCone(player, &mPos, Yaw16(), 14564, 300.0f);
}

// The order of the tests matters: the timer runs only while the enemy is waiting and not dormant,
// and the cone is tested only once it has run out. The strike is chosen before RunTable. The timer
// is refilled to 120 less 20 per level, so 60 at level 3. The yaw is saved last, after the routine
// may have turned the enemy.
void CEm017::Process36() {
  if (mDormant == 0 && Routine() == 0 && EmSubCountDown(mSpeed, &mReactTimer) && Em36StrikeCone()) {
    mFlags |= EM017_FLAG_GUARD_OFF;
    ChangeRoutine(3);
    mReactTimer = 120.0f - mLevel * 20.0f;
  }
  RunTable(kRoutines, EM017_ROUTINES, kSource, 120);
  mSavedYaw = Yaw16();
}

void CEm017::Em36Leap() {
  mStatusFlags |= EM017_STATUS_BUSY;
  const Leap& leap = kLeap[mLevel];
  switch (SubStep()) {
    case 0:
      SetRoutineMotion(-1);
      // Marks the leap as part of a chain, which Em36Slam reads on landing.
      if (Routine() == 4) mFlags |= EM017_FLAG_REPEAT;
      Velocity() = FVECTOR{0.0f, leap.vy, leap.vz, 1.0f};
      SetSubStep(1);
      break;
    case 1:
      TurnToPlayer(GetTurnStep());
      Velocity().y += leap.dy * mSpeed;
      Velocity().z += leap.dz * mSpeed;
      EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
      // The rise ends at the top of the arc. The test is written so that exactly 0 also ends it.
      // The hang that follows lasts 30 units at level 0 and 15 at level 3.
      if (!(Velocity().y > 0.0f)) {
        SetSubStep(2);
        mTimer = 30.0f - mLevel * 5.0f;
      }
      break;
    case 2:
      mStatusFlags |= EM017_STATUS_ATTACK;
      if (EmSubCountDown(mSpeed, &mTimer)) ChangeRoutine(8);
      break;
    default:
      KernelAssert(false, "false", kSource, 226);
      break;
  }
}

// Starts the fall with a fresh downward velocity, dropping what the leap left, then waits in
// sub-step 1 until FallStep returns true. Landing leads to another leap or to Em36Recover.
void CEm017::Em36Slam() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      Se(32);
      if (mEffects[0].IsEmpty()) mEffects[0] = FollowEffect(918, &mTransform.matrix, 1);
      SetRoutineMotion(-1);
      Velocity() = FVECTOR{0.0f, -5.0f, 0.0f, 1.0f};
      SetSubStep(1);
      break;
    case 1:
      if (!FallStep()) break;
      mEffects[0].Kill();
      Land(5);
      if (CView* view = CView::GetCurrent()) view->SetVib(3, 30, 15, 1);
      Se(20);
      if ((mFlags & EM017_FLAG_REPEAT) != 0) {
        // mRepeat2 counts this slam too: a value of 3 gives two more leaps and then recovery. The
        // flag is cleared at the end so that a later single leap does not chain.
        --mRepeat2;
        if (mRepeat2 > 0) {
          ChangeRoutine(4);
          break;
        }
        mFlags &= ~EM017_FLAG_REPEAT;
      }
      ChangeRoutine(9);
      break;
    default:
      KernelAssert(false, "false", kSource, 368);
      break;
  }
}

void CEm017::Em36Recover() {
  mStatusFlags |= EM017_STATUS_BUSY;
  if (SubStep() == 0) {
    SetRoutineMotion(-1);
    SetSubStep(1);
  } else if (SubStep() != 1) {
    KernelAssert(false, "false", kSource, 407);
    return;
  }
  const float f = MotionFrame();
  if (f > 28.0f && f < 58.0f) TurnToPlayer(GetTurnStep());
  // The open range catches frame 59 when the motion advances in whole frames, where a test for one
  // exact value could miss at other speeds.
  if (f > 58.0f && f < 60.0f) Land(5);
  EmSubApplyMotionMove(this, &mDraw);
  if (mCharTbl.IsEnd()) {
    // The motion's own movement has been moving the enemy, so the height is set back to the ground
    // before the next routine.
    mPos.y = EmSubGetGroundHeight(this);
    ChangeRoutine(Em36StrikeCone() ? 3 : 0);
  }
}

void CEm017::Em36Strike() {
  // Process36 refills mReactTimer just before it starts a strike, so such a strike begins without
  // the busy mark; one entered from Em36Recover may have it from the start.
  if (!(mReactTimer > 0.0f)) mStatusFlags |= EM017_STATUS_BUSY;
  mStatusFlags |= EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetSubStep(1);
      mTimer = 30.0f - mLevel * 9.0f;
      [[fallthrough]];
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetRoutineMotion(-1);
        SetSubStep(2);
      }
      // Returns instead of breaking, so that the end of the previous motion, still in place during
      // the delay, is not taken for the end of the strike. The delay is 30 units at level 0 and 3
      // at level 3.
      return;
    case 2:
      if (MotionFrame() >= 53.0f) {
        if (mEffects[1].IsEmpty()) mEffects[1] = FollowEffect(577, &mTransform.matrix, 0);
        SetSubStep(3);
      }
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 306);
      return;
  }
  if (mCharTbl.IsEnd()) {
    mEffects[1].Kill();
    ChangeRoutine(0);
  }
}
