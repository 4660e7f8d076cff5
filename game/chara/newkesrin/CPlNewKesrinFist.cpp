// The fist moves (motion bank 4): the combo, the dive kick, the rising kick and the rising spin.
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/effect/Efc.h"
#include "game/player/ParamToInt.h"

// Plays the fist attacks as step machines on mActStep: the ground combo is left to a shared combo
// step, while the dive and the two rising moves run their own take-off, flight and landing. The
// dive and the spin each serve two attacks, told apart by mAttackId on every call, so the id has
// to stay the same for the whole move. Whoever changes a step must keep the air and ground state
// flags in opposite states, since they are always swapped as a pair. The work timers, flags and
// counts are reused with a different meaning in each move.
void CPlNewKesrin::FistCombo1() { ComboStep(4, 3, 0x44, 0, false, false); }

void CPlNewKesrin::FistCombo2() { ComboStep(4, 4, 0x48, 0, false, false); }

void CPlNewKesrin::FistCombo3() { ComboStep(4, 5, 0x4C, 0, false, false); }

void CPlNewKesrin::FistDiveKick() {
  // Attack 24 is the second variant: it has its own motion, effect and speed, but shares the pitch
  // parameters and the landing with the first.
  const bool second = mAttackId == 24;
  const int effect = second ? 158 : 157;
  switch (mActStep) {
    case 0:
      Turn(0x50);
      Motion(4, second ? 20 : 6, false);
      mWorkTimer[0] = 120.0f;
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      UpdateMotion();
      if (Event(2)) EffectOnBone(effect, 0, false);
      if (!Event(1)) return;
      const int16_t pitch = DivePitch(0x54, 0x60, 0x64);
      const float v = Param(second ? 0x5C : 0x58);
      SetSpeed(Vu0CosAngle16(pitch) * v, 0.0f);
      SetVelocity(1, -Vu0SinAngle16(pitch) * v, 0.0f);
      ClearVelocityXZ();
      mWorkYaw[1] = mYaw;
      mActStep = 2;
      return;
    }
    case 2:
      mWorkTimer[0] -= TimeRate();
      // The timer is a way out for a dive that meets no ground. At rate 1 it goes from 120 to 0 in
      // 120 updates and drops below zero on the 121st, which then runs the landing step as if
      // ground had been found.
      if (CheckGround(Velocity().y) || mWorkTimer[0] < 0.0f) {
        SetActionAttr(1);
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        Motion(4, 7, false);
        EndEffect(effect);
        mActStep = 3;
        return;
      }
      MoveWithGravity(mWorkYaw[1], 1.0f);
      UpdateMotion();
      return;
    default:
      if (MotionEnded()) {
        SetActionNeutral(5);
        return;
      }
      GroundMove();
      return;
  }
}

void CPlNewKesrin::FistRisingKick() {
  if (mActStep == 0) {
    Turn(0x68);
    Motion(4, 11, false);
    EffectOnBone(151, 0, false);
    mWorkYaw[0] = mYaw;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    // Speed left from the kick is dropped first, so the fall that follows starts from the -2.5
    // given to SetActionJump.
    ClearVelocityXZ();
    ClearSpeed();
    SetActionJump(8, 5, -2.5f, -1.5f, false);
    return;
  }
  if (Event(1)) EffectOnBone(156, 0, false);
  // The player counts as airborne only from this event; the air action count restarts at 0 along
  // with it.
  if (Event(2)) {
    ClearActionAttr(1);
    SetStateFlag(PL_STATE_AIR);
    ClearStateFlag(PL_STATE_GROUND);
    SetAirActionCount(0);
  }
  // The rise comes from the translation stored in the motion, not from a velocity.
  AddMotionTrans(3);
}

void CPlNewKesrin::FistRisingSpin() {
  const bool second = mAttackId == 27;
  // Worked out afresh on each call: with a lock-on target closer than Param(0x180) on the ground
  // plane, the gravity move is scaled by Param(0x184); otherwise it runs at full scale.
  const float scale = mLockFlag != 0 && Vu0DistanceXZ(&mPos, &mLockOnPos) < Param(0x180) ? Param(0x184) : 1.0f;
  // The speed factor is set again after each motion start, so the second variant keeps its 1.25
  // through all the parts of the spin.
  const auto spinMotion = [this, second](int first, int other) {
    Motion(4, second ? other : first, false);
    if (second) SetMotionSpeedFactor(1.25f);
  };
  switch (mActStep) {
    case 0:
      Turn(0x6C);
      SetStateFlag(PL_STATE_AIR);
      ClearStateFlag(PL_STATE_GROUND);
      SetAirActionCount(0);
      if (second) {
        spinMotion(8, 21);
        SetSpeed(Param(0x174), 0.0f);
        SetVelocity(1, Param(0x16C), Param(0x170));
      } else {
        spinMotion(8, 21);
        SetSpeed(Param(0x164), 0.0f);
        SetVelocity(1, Param(0x15C), Param(0x160));
      }
      ClearVelocityXZ();
      mWorkFlag[0] = 0;
      // For this move the timer holds the size of the spin effect, not a time.
      mWorkTimer[0] = 1.0f;
      EffectOnBone(154, 0, false);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        spinMotion(9, 22);
        // How many times the loop motion plays. It is counted down at the end of a pass, so 3
        // gives three passes, and 0 or less still gives one.
        mWorkCount[0] = static_cast<int16_t>(second ? ParamToInt(Param(0x17C)) : 1);
        mActStep = 2;
        return;
      }
      if (Event(1)) mWorkFlag[0] = 1;
      // Until event 1 the motion itself carries the player; from then on the velocities set in
      // step 0 do.
      if (mWorkFlag[0] == 0) {
        AddMotionTrans(3);
      } else {
        MoveWithGravity(mYaw, scale);
      }
      return;
    case 2:
      if (MotionEnded()) {
        --mWorkCount[0];
        if (second) {
          // Switches between the two effect matrices, so the one handed to the previous pass's
          // effect is not overwritten by this pass.
          mEfcMatrixSel ^= 1;
          const FMATRIX* bone0 = GetBoneMatrix(0);
          FMATRIX& m = mEfcMatrix[mEfcMatrixSel];
          if (bone0 != nullptr) {
            const float s = mWorkTimer[0];
            const FVECTOR v{s, s, s, 1.0f};
            Vu0ScaleMatrix(&m, bone0, &v);
          } else {
            Vu0UnitMatrix(&m);
          }
          EfcCreate(159, &m, this);
          // Makes the effect grow by a tenth per pass: 1.0, 1.1, 1.21.
          mWorkTimer[0] *= 1.1f;
        }
        if (mWorkCount[0] > 0) {
          spinMotion(9, 22);
        } else {
          spinMotion(10, 23);
          // The flag is reused: in the next step 0 means the motion is still running, and event 2
          // sets it to hold the pose until landing.
          mWorkFlag[0] = 0;
          mActStep = 3;
        }
      }
      MoveWithGravity(mYaw, scale);
      return;
    case 3:
      if (mWorkFlag[0] == 0) UpdateMotion();
      if (Event(1)) {
        mTrigger2 = 0;
        // Event 1 replaces the vertical acceleration and drops the forward speed, which turns the
        // spin into its final descent.
        Accel().y = Param(second ? 0x178 : 0x168);
        ClearSpeed();
        EffectOnBone(160, 0, false);
      }
      if (Event(2)) mWorkFlag[0] = 1;
      MoveWithGravity(mYaw, scale);
      if (CheckGround(Velocity().y)) {
        SetStateFlag(PL_STATE_GROUND);
        ClearStateFlag(PL_STATE_AIR);
        SetActionAttr(1);
        EffectOnBone(155, 0, false);
        mActStep = 4;
      } else if (mWorkFlag[0] == 0) {
        AddMotionTrans(3);
      }
      return;
    default:
      if (MotionEnded()) {
        EndEffect(154);
        SetActionNeutral(5);
      }
      return;
  }
}
