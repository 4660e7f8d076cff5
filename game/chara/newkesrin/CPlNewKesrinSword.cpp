// The sword moves (motion bank 3): the combo with its sheathe, the dash and its fall, the drawing
// slashes, the ranged cut and the air slashes.
#include <algorithm>
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/effect/Efc.h"
#include "game/player/ParamToInt.h"
#include "high/motion/CBone.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs each sword move as a small step machine on mActStep: step 0 starts motion, turn and
// effects, and later steps advance until the motion ends and another action is set. Ground moves
// that end in a sheathe go through StartSheathe, which sets step 2, and then SheatheStep from
// their default case. BladeBetween switches the blade on motion events, and the ranged cut
// launches its shell through CreateCut. mWorkFlag, mWorkTimer, mWorkCount and mWorkYaw are scratch
// slots with a different meaning in each move, so step 0 must reset the ones its move reads.
constexpr int kCutSoundSet = 11;

}  // namespace

void CPlNewKesrin::ComboStep(int bank, int number, uint32_t turn, uint32_t stopNear, bool accessory, bool poses) {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(turn);
    // The motion start clears the pose bytes: the poses follow it.
    Motion(bank, number, accessory);
    if (poses) Poses(1, 1);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    SetActionNeutral(5);
  } else if (stopNear != 0) {
    // A stopNear of 0 selects the plain ground move, so offset 0x0 cannot be used for it, while
    // turn 0x0 is a valid offset.
    GroundMoveStopNear(stopNear);
  } else {
    GroundMove();
  }
}

void CPlNewKesrin::SwordCombo1() { ComboStep(3, 3, 0x0, 0x238, true, false); }

void CPlNewKesrin::SwordCombo2() { ComboStep(3, 4, 0x4, 0x23C, true, false); }

void CPlNewKesrin::SwordComboSheathe() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x8);
      Motion(3, 5, true);
      EffectOnBone(134, 0, false);
      // Slot 0 is the latch BladeBetween reads in step 1; a leftover 1 would draw the blade before
      // event 1.
      mWorkFlag[0] = 0;
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        StartSheathe(134, true);
        return;
      }
      if (Event(5)) Pose(5);
      BladeBetween(1, 2, 0);
      GroundMove();
      return;
    default:
      SheatheStep(0x228, 0x1A0, 0x1A4, 0x1A8);
      return;
  }
}

void CPlNewKesrin::SwordDash() { DashRoutine(false); }

// The dash of ids 4, 5 (sword) and 38, 39 (blade): its values by row.
void CPlNewKesrin::DashRoutine(bool blade) {
  // The 32-bit fields are offsets passed to Turn or Param, not values; the bytes are a motion bank
  // and its three motion numbers.
  struct SDash {
    uint32_t turn, timer, speed, push, reach;
    uint8_t bank, first, loop, last;
  };
  // The second dash changes only duration and distance: id 5 reads 0x1C and 0x20 where id 4 reads
  // 0x10 and 0x14, and both share the push and reach limits.
  const bool second = mAttackId == 5 || mAttackId == 39;
  const SDash d = blade ? SDash{0x8C, second ? 0x9Cu : 0x90u, second ? 0xA0u : 0x94u, 0x98, 0xA4, 5, 9, 10, 11}
                        : SDash{0xC, second ? 0x1Cu : 0x10u, second ? 0x20u : 0x14u, 0x18, 0x24, 3, 8, 9, 10};
  const float target = TargetDistance();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mWorkYaw[0] = mYaw;
      Turn(d.turn);
      Motion(d.bank, d.first, !blade);
      if (blade) Poses(1, 1);
      mWorkFlag[0] = 0;
      mWorkFlag[1] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        Motion(d.bank, d.loop, !blade);
        mWorkTimer[0] = Param(d.timer);
        // The speed value is a distance spread over the dash time: 300 over a time of 15 gives 20
        // per time unit. The time must not be zero.
        SetSpeed(Param(d.speed) / Param(d.timer), 0.0f);
        EffectOnBone(145, 1, true);
        mActStep = 2;
      } else {
        // Within reach he stops advancing during the start motion, and step 2 then ends the dash
        // on its first frame if he is still that close.
        if (Param(d.reach) < target) GroundMove();
        if (Event(1)) mWorkFlag[0] = 1;
      }
      break;
    case 2: {
      UpdateTurn();
      UpdateMotion();
      MoveOnFloor(mYaw);
      mWorkTimer[0] -= TimeRate();
      // Row 3 holds the shift the collision correction applied. Only x and z count, so being
      // lifted by the floor does not end the dash as a wall does.
      const FMATRIX& push = mCollision.mCorrection[0];
      const float pushBack = std::sqrt(push.m[3][0] * push.m[3][0] + push.m[3][2] * push.m[3][2]);
      if (mWorkTimer[0] < 0.0f || pushBack > Param(d.push) || target < Param(d.reach)) {
        Motion(d.bank, d.last, !blade);
        if (!blade) EffectOnBone(138, 0, false);
        EndEffect(145);
        mActStep = 3;
      }
      break;
    }
    default:
      GroundMove();
      if (Event(1)) mWorkFlag[0] = 0;
      if (MotionEnded()) {
        if (blade) {
          EndEffect(145);
        } else {
          EndEffect(138);
          EndEffect(139);
        }
        SetActionNeutral(10);
        return;
      }
      if (!blade) {
        if (Event(4)) EffectAtSwordBone(139);
        if (Event(10)) Pose(10);
        // Slot 1 is used for the blade here because event 1 already drives slot 0 in this routine.
        BladeBetween(5, 2, 1);
        if (Event(3)) Pose(1);
      }
      break;
  }
  // Tested after the frame's movement. The return above skips it once the dash has gone to
  // neutral.
  DropCheck();
}

void CPlNewKesrin::SwordDashFall() {
  switch (mActStep) {
    case 0:
      ClearStateFlag(PL_STATE_CHAINED);
      SetStateFlag(PL_STATE_AIR);
      ClearStateFlag(PL_STATE_GROUND);
      Motion(0, 14, false);
      SetAirActionCount(8);
      ClearVelocityXZ();
      SetSpeed(Param(0x28), 0.0f);
      SetVelocity(1, Param(0x2C), Param(0x30));
      // Upper bound on the fall: at a rate of 1 the timer passes below zero on the 301st frame,
      // and he goes to the landing step even if no ground was found.
      mWorkTimer[0] = 300.0f;
      mWorkCount[0] = 0;
      mActStep = 1;
      return;
    case 1:
      mWorkTimer[0] -= TimeRate();
      // Ground counts only while he moves down, so a rising start cannot land him at once.
      if (mWorkTimer[0] < 0.0f || (Velocity().y < 0.0f && CheckGround(Velocity().y))) {
        Motion(0, 35, false);
        mWorkFlag[0] = 0;
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        SetActionAttr(1);
        mActStep = 2;
        return;
      }
      // The motion advances up to event 1 and then holds its pose while the fall goes on.
      if (mWorkCount[0] == 0) {
        UpdateMotion();
        if (Event(1)) mWorkCount[0] = 1;
      }
      MoveWithGravity(mYaw, 1.0f);
      return;
    default:
      if (MotionEnded()) {
        SetActionNeutral(5);
        return;
      }
      // The first landing frame makes no ground move; the flag lets it begin on the next one.
      if (mWorkFlag[0] != 0) GroundMove();
      mWorkFlag[0] = 1;
      return;
  }
}

void CPlNewKesrin::SwordSheatheSlash1() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x34);
      Motion(3, 11, true);
      EffectOnBone(135, 0, false);
      mWorkFlag[0] = 0;
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        // With false the blade stays as BladeBetween last left it, instead of being switched at
        // the start of the sheathe.
        StartSheathe(135, false);
        return;
      }
      if (Event(11)) Pose(11);
      BladeBetween(1, 2, 0);
      GroundMove();
      return;
    default:
      SheatheStep(0x22C, 0x1AC, 0x1B0, 0x1B4);
      return;
  }
}

void CPlNewKesrin::SwordSheatheSlash2() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x38);
      Motion(3, 12, false);
      Pose(12);
      EffectOnBone(136, 0, false);
      SetAccessoryTable(3, 12);
      Blade(0);
      mActStep = 1;
      return;
    case 1:
      // The turn set up above is not advanced: he keeps his yaw.
      if (MotionEnded()) {
        StartSheathe(136, true);
        return;
      }
      // The blade changes just once in this move, so no latch is needed.
      if (Event(1)) Blade(1);
      GroundMove();
      return;
    default:
      SheatheStep(0x230, 0x1B8, 0x1BC, 0x1C0);
      return;
  }
}

void CPlNewKesrin::SwordRangedCut() {
  const bool repeatable = mAttackId == 10;
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      ResetCommand(52);
      Turn(0x3C);
      Motion(3, 13, false);
      // Motion 13 runs with accessory table 10; the two numbers do not always match.
      SetAccessoryTable(3, 10);
      // Slot 0 marks that this swing has made its cut, slot 1 that the input window is open, slot
      // 2 that attack was pressed in it. mWorkCount[0] counts the repeats.
      mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
      mWorkCount[0] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        Motion(3, 14, true);
        EffectOnBone(142, 0, false);
        mActStep = 2;
      } else {
        if (Event(1)) {
          EffectOnBone(141, 0, false);
          gMseGrm.PlaySlotSe3d(8, mPos, kCutSoundSet);
        }
        AddMotionTrans(3);
      }
      break;
    case 2:
      if (MotionEnded()) {
        // The count is tested before it is raised: a limit of 2 allows two repeats, three cuts in
        // all.
        if (repeatable && mWorkFlag[2] != 0 && mWorkCount[0] < ParamToInt(Param(0x188))) {
          SetMotion(3, 14);
          EffectOnBone(142, 0, false);
          SetAccessoryTable(3, 14);
          ++mWorkCount[0];
          // Clearing all three lets the next swing make its own cut and demands a new press. The
          // step stays 2.
          mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
        } else {
          Motion(3, 15, true);
          mActStep = 3;
        }
      } else {
        if (Event(1) && mWorkFlag[0] == 0) {
          mWorkFlag[0] = 1;
          CreateCut();
        }
        if (Event(2)) mWorkFlag[1] = 1;
      }
      break;
    default:
      if (MotionEnded()) {
        SetActionNeutral(5);
        return;
      }
      GroundMove();
      break;
  }
  // Runs after the switch, so a press on the very frame event 2 opens the window is taken.
  if (mWorkFlag[1] != 0 && PressedAttack()) mWorkFlag[2] = 1;
}

// Builds the cut's position as an offset straight ahead, pitches it towards a locked target, turns
// it by his yaw and adds it at the height of bone 1.
void CPlNewKesrin::CreateCut() {
  float forward = Param(0x144);
  if (mLockFlag != 0) {
    // Half the window as a 16-bit angle; the yaw difference is compared as plain integers.
    const int32_t half = static_cast<int32_t>(static_cast<uint16_t>(static_cast<uint32_t>(AngleUnits(Param(0x13C))))) / 2;
    const int32_t toTarget = CalcYawToPos(&mLockOnPos);
    if (std::abs(static_cast<int32_t>(mYaw) - toTarget) < half && std::fabs(mPos.y - mLockOnPos.y) < Param(0x148)) {
      // The cut lands on the target up to a maximum: with a limit of 600, a target at 400 gives
      // 400 and one at 900 gives 600. Outside the window the default distance stays.
      forward = std::fmin(Vu0DistanceXZ(&mPos, &mLockOnPos), Param(0x140));
    }
  }
  const FMATRIX* b = GetBoneMatrix(1);
  const float boneY = b != nullptr ? b->m[3][1] : mPos.y;
  FVECTOR offset{0.0f, 0.0f, forward, 1.0f};
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  if (mLockFlag != 0) {
    const int32_t limit = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(AngleUnits(Param(0x14C)))));
    // The pitch is taken over the chosen forward distance, not the real one, and applies to a
    // locked target outside the yaw window too.
    int32_t pitch = static_cast<int16_t>(Vu0Atan2Angle16(mLockOnPos.y - boneY, forward));
    // Taking the absolute value keeps the lower bound from exceeding the upper, which std::clamp
    // requires.
    pitch = std::clamp(pitch, -std::abs(limit), std::abs(limit));
    FMATRIX rx;
    Vu0RotMatrixX(&rx, &unit, static_cast<float>(-pitch) * 6.2831855f / 65536.0f);
    Vu0ApplyMatrix(&offset, &rx, &offset);
  }
  FMATRIX ry;
  // A full turn is 65536 units, so a yaw of 16384 becomes 1.5708 radians. Pitch must come first,
  // while the offset still lies along his own forward axis.
  Vu0RotMatrixY(&ry, &unit, static_cast<float>(mYaw) * 6.2831855f / 65536.0f);
  Vu0ApplyMatrix(&offset, &ry, &offset);
  const FVECTOR p{mPos.x + offset.x, boneY + offset.y, mPos.z + offset.z, 1.0f};
  // Measured from mPos, not from the bone's height, and left unnormalised, so its length includes
  // the bone's height above him.
  const FVECTOR d{p.x - mPos.x, p.y - mPos.y, p.z - mPos.z, 0.0f};
  sShellMaker.cut(p, d, this, static_cast<uint8_t>(mAttackId));
  StopEffect(176);
  // Flag and effect are cleared together; UpdateCharges would otherwise keep the spent charge
  // alive through step 2 of ids 9 and 10.
  mCharge[1] = 0;
  // Repeats only: the first cut had its sound in step 1, which a repeat does not pass through.
  if (mWorkCount[0] != 0) gMseGrm.PlaySlotSe3d(9, mPos, kCutSoundSet);
}

void CPlNewKesrin::StartSheathe(int endEffect, bool hideBlade) {
  Motion(3, 16, true);
  if (hideBlade) Blade(1);
  // Must follow Motion, whose start clears the pose bytes.
  Pose(16);
  EndEffect(endEffect);
  EffectAtSwordBone(137);
  mActStep = 2;
}

void CPlNewKesrin::SheatheStep(uint32_t reach, uint32_t memory, uint32_t points, uint32_t gauge) {
  if (MotionEnded()) {
    EndEffect(137);
    SetActionNeutral(5);
    return;
  }
  if (Event(1)) Pose(1);
  // The bonus hangs on event 2, so a sheathe interrupted before it earns nothing.
  if (Event(2)) StyleBonus(reach, memory, points, gauge);
  GroundMove();
}

void CPlNewKesrin::BladeBetween(int on, int off, int flag) {
  if (Event(on)) mWorkFlag[flag] = 1;
  // Tested after the on event, so off wins when both fall on one frame.
  if (Event(off)) mWorkFlag[flag] = 0;
  Blade(mWorkFlag[flag] != 0 ? 0 : 1);
}

void CPlNewKesrin::SwordAirSlash1() { AirSlash(false); }

void CPlNewKesrin::SwordAirSlash2() { AirSlash(true); }

void CPlNewKesrin::AirSlash(bool second) {
  const int effect = second ? 153 : 152;
  if (mActStep == 0) {
    if (second) {
      Motion(3, 7, false);
      // No turn is started here: the second slash travels along the yaw already in mWorkYaw[0].
      mWorkYaw[1] = mWorkYaw[0];
      SetSpeed(Param(0x120), Param(0x124));
      SetVelocity(1, Param(0x128), Param(0x12C));
      ClearVelocityXZ();
      SetAccessoryTable(3, 7);
      mWorkFlag[0] = 0;
    } else {
      Motion(3, 6, false);
      Turn(0x40);
      mWorkYaw[1] = mWorkYaw[0];
      SetSpeed(Param(0x110), Param(0x114));
      SetVelocity(1, Param(0x118), Param(0x11C));
      ClearVelocityXZ();
      SetAccessoryTable(3, 6);
      Blade(1);
    }
    StartEffectMatrix();
    EfcCreate(effect, &mEfcMatrix[mEfcMatrixSel], this);
    mActStep = 1;
  } else {
    if (!second) UpdateTurn();
    KeepEffectMatrix();
    // Landing is tested before the motion's end, so it wins when both happen on one frame.
    if (Velocity().y < 0.0f && CheckGround(Velocity().y)) {
      EndEffect(effect);
      SetActionLand();
      return;
    }
    if (MotionEnded()) {
      EndEffect(effect);
      // Hands over the current vertical speed so the fall continues without a jolt.
      SetActionJump(8, 5, Velocity().y, -1.5f, false);
      return;
    }
    if (second) {
      if (Event(7)) Pose(7);
      BladeBetween(7, 2, 0);
    } else if (Event(2)) {
      Pose(2);
    }
    if (Event(3)) Pose(1);
    if (Event(4)) Accel().y = -1.5f;
  }
  // Also runs on the starting frame. The travel yaw is the copy made there, so turning the body
  // does not bend the path.
  MoveWithGravity(mWorkYaw[1], 1.0f);
  // Stops further acceleration above 10 in either direction; the speed itself is not cut back.
  if (std::fabs(mGroundSpeed) > 10.0f) mGroundAccel = 0.0f;
}
