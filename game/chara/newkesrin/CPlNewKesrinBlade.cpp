// The moves of the thrown-blade weapon (weapon 13, motion bank 5): the combo, the air strike, the
// rising slash with its jump, the dash, the throw and the turning slash.
#include <algorithm>
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

namespace {

// Performs the moves of weapon 13 as small state machines that run once per frame and keep their
// place in mActStep. The first combo steps and the dash only pass their values to routines shared
// with other weapons, while the remaining moves have their own steps. The rising slash can chain
// into its jump, and the throw hands the weapon over to a separate work and starts the timers for
// its return. Event numbers belong to the motion being played, so the same number means different
// things in different moves.
constexpr int kBladeId = 13;

}  // namespace

// The turn offset 0x0 is a real offset, the start of the parameter block, and is the same turn
// time BladeCombo4 uses.
void CPlNewKesrin::BladeCombo1() { ComboStep(5, 14, 0x0, 0, false, true); }

void CPlNewKesrin::BladeCombo2() { ComboStep(5, 3, 0x0, 0x238, true, true); }

void CPlNewKesrin::BladeCombo3() { ComboStep(5, 4, 0x0, 0x23C, true, true); }

void CPlNewKesrin::BladeCombo4() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x0);
    Motion(5, 5, true);
    Poses(1, 1);
    EffectOnBone(140, 0, false);
    // BladeBetween shows the sword while this flag is set, so one left over from an earlier move
    // would show it before event 5.
    mWorkFlag[0] = 0;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    EndEffect(140);
    SetActionNeutral(5);
    return;
  }
  if (Event(35)) Pose(35);
  if (Event(1)) Pose(1);
  if (Event(2)) mTrigger0 = 3;
  if (Event(3)) mTrigger0 = 0;
  BladeBetween(5, 4, 0);
  if (Event(6)) EffectAtSwordBone(137);
  if (Event(10)) StyleBonus(0x234, 0x1C4, 0x1C8, 0x1CC);
  GroundMove();
}

void CPlNewKesrin::BladeAirStrike() {
  const bool second = mAttackId == 35;
  switch (mActStep) {
    case 0:
      // The travel direction is copied before the turn starts, so the body can turn toward its new
      // facing while the flight keeps its old course.
      mWorkYaw[1] = mWorkYaw[0];
      Turn(0x78);
      Motion(5, second ? 20 : 6, false);
      Poses(1, 1);
      SetVelocity(1, Param(0x70), Param(0x74));
      ClearSpeed();
      AirMove(mWorkYaw[1]);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      AirMove(mWorkYaw[1]);
      UpdateMotion();
      if (Event(1)) {
        SetVelocity(1, Param(second ? 0x84 : 0x7C), Param(second ? 0x88 : 0x80));
        ClearSpeed();
        mWorkCount[0] = 0;
        mActStep = 2;
      }
      return;
    case 2:
      // Once event 2 has come the motion is no longer updated, which holds the falling pose for
      // however long the drop lasts. The count must be zero on entry to this step.
      if (mWorkCount[0] == 0) {
        UpdateMotion();
        if (Event(2)) mWorkCount[0] = 1;
      }
      if (CheckGround(Velocity().y)) {
        SetStateFlag(PL_STATE_GROUND);
        ClearStateFlag(PL_STATE_AIR);
        SetActionAttr(1);
        EffectOnBone(144, 0, false);
        mActStep = 3;
      } else {
        AirMove(mWorkYaw[1]);
      }
      return;
    default:
      if (CheckFloorHeight() && mFloorHeight < mPos.y) {
        // Settles the remaining height after the landing without passing the floor: at height 103
        // over a floor at 100, a velocity of -5 at rate 1 would give 98, and the result is 100.
        mPos.y = std::fmax(mPos.y + Velocity().y * TimeRate(), mFloorHeight);
      }
      if (MotionEnded()) SetActionNeutral(10);
      return;
  }
}

void CPlNewKesrin::BladeRising() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Motion(5, 7, false);
    mWorkYaw[0] = mYaw;
    Turn(0x198);
    EffectOnBone(171, 1, true);
    Poses(1, 1);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    EndEffect(171);
    SetActionNeutral(10);
    return;
  }
  // Holding the button at event 1 turns the slash into the jump, id 37. Effect 171 is ended here
  // because this path never reaches the motion's end above.
  if (Event(1) && HeldAttack()) {
    EndEffect(171);
    ChainAttack(37, 0);
    BladeRisingJump();
    return;
  }
  GroundMoveStopNear(0x19C);
}

void CPlNewKesrin::BladeRisingJump() {
  switch (mActStep) {
    case 0:
      mBlendAllowed = 0;
      Motion(5, 8, false);
      EffectOnBone(172, 1, true);
      Poses(1, 1);
      // The yaw at the start is kept as the flight direction for the airborne step.
      mWorkYaw[0] = mYaw;
      mActStep = 1;
      return;
    case 1:
      UpdateMotion();
      GroundMove();
      if (Event(1)) {
        LiftOff(30.0f, -1.35f);
        mActStep = 2;
      }
      return;
    default:
      // A landing takes over the action, so the air movement and the motion test must not run
      // after it.
      if (LandingCheck()) return;
      AirMove(mWorkYaw[0]);
      if (MotionEnded()) {
        EndEffect(172);
        // Passing on the current vertical speed lets the jump action continue the arc instead of
        // starting a new one.
        SetActionJump(8, 5, Velocity().y, -1.5f, false);
      }
      return;
  }
}

void CPlNewKesrin::BladeDash() { DashRoutine(true); }

void CPlNewKesrin::BladeThrow() {
  if (mActStep == 0) {
    SetActionAttr(1);
    ResetCommand(52);
    Turn(0xA8);
    Motion(5, 12, false);
    Poses(1, 1);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    SetActionNeutral(5);
    return;
  }
  // The blade leaves the hand once: the event frames after the throw find it away and the weapon
  // is not asked again.
  const int slot = SlotOf(kBladeId);
  CPlayerWeapon* blade = slot >= 0 && mWeaponState[slot] == 0 ? mpWeapon[slot] : nullptr;
  // Launch comes last because it has an effect: it is asked only on an event frame with the blade
  // in hand. If it refuses, nothing below changes and the next event frame tries again.
  if ((mTrigger2 & 0x3F) != 0 && blade != nullptr && blade->Launch(0, mYaw, &mLockOnPos)) {
    mWeaponTimer[slot] = Param(0xAC);
    mWeaponState[slot] = 1;
    mBladeReturn = 1;
    mBladeReturnTime = Param(0xB0);
    mBladeTarget.Clear();
    if (mWeaponFormPending == 2) {
      mWeaponFormPending = 0;
      mWeaponFormChanged = 0;
    } else {
      mWeaponFormChanged = 1;
    }
    const FMATRIX* bone13 = GetBoneMatrix(13);
    const FVECTOR position = bone13 != nullptr ? FVECTOR{bone13->m[3][0], bone13->m[3][1], bone13->m[3][2], 1.0f} : mPos;
    FMATRIX unit;
    FMATRIX ry;
    Vu0UnitMatrix(&unit);
    Vu0RotMatrixY(&ry, &unit, static_cast<float>(mYaw) * 6.2831855f / 65536.0f);
    const FVECTOR forward{0.0f, 0.0f, Param(0xB4), 0.0f};
    FVECTOR velocity;
    // Turns the forward speed into the facing direction; at yaw 0 it stays along +Z.
    Vu0ApplyMatrix(&velocity, &ry, &forward);
    velocity.w = 1.0f;
    sShellMaker.thrown(position, velocity, this);
    StopEffect(177);
    // The charge is spent only by a launch that succeeded.
    mCharge[2] = 0;
  }
  AddMotionTrans(3);
}

void CPlNewKesrin::BladeTurnSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0xC0);
    Motion(5, 13, false);
    Poses(1, 1);
    mActStep = 1;
    return;
  }
  // This move steers by itself instead of calling UpdateTurn, so it aims at the locked target's
  // present position on each frame until the time runs out.
  mTurnTimer -= TimeRate();
  if (mTurnTimer >= 0.0f) {
    const int16_t goal = mLockFlag != 0 ? CalcYawToPos(&mLockOnPos) : mYaw;
    // Wrapping to 16 bits picks the shorter way round: from yaw 32000 to goal -32000 the
    // difference is 1536, not -64000.
    const int16_t diff = static_cast<int16_t>(static_cast<uint16_t>(goal - mYaw));
    // Taking the absolute speed keeps the lower bound below the upper one, which clamp requires,
    // even for a negative turn speed.
    const int32_t step = std::clamp<int32_t>(diff, -std::abs(static_cast<int32_t>(mTurnSpeed)), std::abs(static_cast<int32_t>(mTurnSpeed)));
    mYaw = static_cast<int16_t>(static_cast<uint16_t>(mYaw + step));
  } else {
    mTurnTimer = 0.0f;
  }
  if (MotionEnded()) {
    SetActionNeutral(5);
    return;
  }
  GroundMove();
}
