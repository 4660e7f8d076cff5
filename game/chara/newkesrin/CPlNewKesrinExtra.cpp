// The moves of the two extra banks: bank 7 with the extra sword (its glow lit in the moves' frame
// windows), bank 8, and the volley of burst waves from either.
#include <algorithm>
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/effect/CEfc.h"
#include "game/effect/Efc.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/ParamToInt.h"

// Runs attack moves as per-frame state machines: a move reads mActStep, does its setup at step 0,
// and later calls advance the motion, react to its numbered events and hand over to a neutral,
// jump or chained action. Plain ground moves share two step helpers and differ only in the numbers
// passed in, while the air, slide and volley moves keep their own steps. The work yaws, flags,
// timers and counts are scratch values whose meaning changes from move to move, so a move must set
// those it reads before relying on them. Sword moves raise mGlowOn during chosen frames.
void CPlNewKesrin::ExSwordStep(int number, float glowFrom, float glowTo) {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x0);
    Motion(7, number, false);
    mActStep = 1;
    return;
  }
  const float frame = GetMotionFrame(1);
  // Both ends are inclusive: with 11 and 18 the glow is raised at frame 11.0 and 18.0 but not at
  // 18.5. The flag is only raised here, never lowered.
  if (frame >= glowFrom && frame <= glowTo) mGlowOn = 1;
  UpdateTurn();
  if (MotionEnded()) {
    SetActionNeutral(5);
    return;
  }
  GroundMove();
}

void CPlNewKesrin::ExSwordCombo1() { ExSwordStep(3, 11.0f, 18.0f); }

void CPlNewKesrin::ExSwordCombo2() { ExSwordStep(4, 35.0f, 41.0f); }

void CPlNewKesrin::ExSwordCombo3() { ExSwordStep(5, 75.0f, 95.0f); }

void CPlNewKesrin::ExSwordAirStrike() {
  // Moves only the translation row of the selected effect matrix to 200 units ahead of the player;
  // the rotation rows stay as they are. Yaw counts 65536 to a turn, so 16384 is a quarter turn and
  // puts the point at x + 200 with z almost unchanged.
  const auto placeAhead = [this] {
    FMATRIX& m = mEfcMatrix[mEfcMatrixSel];
    const float radians = static_cast<float>(mYaw) * 6.2831855f / 65536.0f;
    m.m[3][0] = mPos.x + std::sin(radians) * 200.0f;
    m.m[3][1] = mPos.y;
    m.m[3][2] = mPos.z + std::cos(radians) * 200.0f;
  };
  switch (mActStep) {
    case 0:
      // Keeps the incoming travel direction before Turn starts, so the flight goes on along it
      // while the body turns towards a new facing.
      mWorkYaw[1] = mWorkYaw[0];
      Turn(0x78);
      Motion(7, 6, false);
      Poses(4, 4);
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
        SetVelocity(1, Param(0x7C), Param(0x80));
        ClearSpeed();
        mWorkCount[0] = 0;
        mActStep = 2;
      }
      return;
    case 2:
      // The strike motion runs until event 2 sets the count, then is no longer advanced, so the
      // pose is held for however long the fall lasts.
      if (mWorkCount[0] == 0) UpdateMotion();
      mGlowOn = 1;
      if (Event(2)) mWorkCount[0] = 1;
      // Landing is tested before moving, so the landing frame does no air move; it swaps the state
      // flags and starts the ground effect instead.
      if (CheckGround(Velocity().y)) {
        SetStateFlag(PL_STATE_GROUND);
        ClearStateFlag(PL_STATE_AIR);
        SetActionAttr(1);
        StartEffectMatrix();
        placeAhead();
        EfcCreate(168, &mEfcMatrix[mEfcMatrixSel], this);
        mActStep = 3;
      } else {
        AirMove(mWorkYaw[1]);
      }
      return;
    default:
      placeAhead();
      if (CheckFloorHeight() && mFloorHeight < mPos.y) {
        // Sinks the rest of the way without passing the floor: at y 105 with velocity -10, rate 1
        // and floor 100, the sum 95 is raised to 100.
        mPos.y = std::fmax(mPos.y + Velocity().y * TimeRate(), mFloorHeight);
      }
      if (MotionEnded()) {
        EndEffect(168);
        SetActionNeutral(10);
      }
      return;
  }
}

void CPlNewKesrin::ExSwordRising() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Motion(7, 7, false);
    mWorkYaw[0] = mYaw;
    Turn(0x1D8);
    Poses(4, 4);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    SetActionNeutral(10);
    return;
  }
  const float frame = GetMotionFrame(1);
  if (frame >= 12.0f && frame <= 32.0f) mGlowOn = 1;
  // Holding attack at event 1 turns the ground swing into the jump within the same frame.
  // ExSwordRisingJump picks its step from mActStep too, so its setup runs now only if ChainAttack
  // has put that back to 0.
  if (Event(1) && HeldAttack()) {
    ChainAttack(75, 0);
    ExSwordRisingJump();
    return;
  }
  GroundMoveStopNear(0x1DC);
}

void CPlNewKesrin::ExSwordRisingJump() {
  switch (mActStep) {
    case 0:
      mBlendAllowed = 0;
      Motion(7, 8, false);
      Poses(4, 4);
      // Fixes the flight direction for the whole jump; AirMove below uses this copy rather than
      // the current yaw.
      mWorkYaw[0] = mYaw;
      mActStep = 1;
      return;
    case 1:
      UpdateMotion();
      GroundMove();
      mGlowOn = 1;
      // Event 1 is the only way out of this step; the end of the motion is not looked at until the
      // player is in the air.
      if (Event(1)) {
        LiftOff(30.0f, -1.35f);
        mActStep = 2;
      }
      return;
    default:
      // A landing takes over the action, so nothing after it may run in that frame.
      if (LandingCheck()) return;
      AirMove(mWorkYaw[0]);
      if (GetMotionFrame(1) <= 31.0f) mGlowOn = 1;
      // Still airborne at the end of the motion: the current vertical velocity is passed on, so
      // the fall continues without a jolt.
      if (MotionEnded()) SetActionJump(8, 5, Velocity().y, -1.5f, false);
      return;
  }
}

void CPlNewKesrin::ExSwordSlide() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x0);
    Motion(7, 9, false);
    // The extra sword rides fourth; without it there is no trail effect.
    if (mpExtraWeapon != nullptr) {
      if (const FMATRIX* tip = mpExtraWeapon->GetTipMatrix()) EfcCreateEx(174, tip, &mLight, this);
    }
    mWorkFlag[0] = mWorkFlag[1] = 0;
    // Not a clock in this move but the scale on the motion's own travel: 1 normally, Param(0x18C)
    // between events 1 and 2.
    mWorkTimer[0] = 1.0f;
    mActStep = 1;
  } else {
    UpdateTurn();
    if (Event(1)) mWorkTimer[0] = Param(0x18C);
    if (Event(2)) mWorkTimer[0] = 1.0f;
    if (Event(3)) mWorkFlag[1] = 1;
    if (Event(4)) mWorkFlag[1] = 0;
    if (MotionEnded()) {
      SetActionNeutral(5);
      return;
    }
    const float frame = GetMotionFrame(1);
    // The flag makes this happen once: the first update at or past frame 50 ends the trail, and
    // later ones skip it.
    if (mWorkFlag[0] == 0 && frame >= 50.0f) {
      EndEffect(174);
      mWorkFlag[0] = 1;
    }
    if (frame >= 46.0f && frame <= 61.0f) mGlowOn = 1;
    MoveOnFloorByMotion(mYaw, mWorkTimer[0]);
  }
  // Flag 1 is up only between events 3 and 4. In that window a drop ahead switches to attack 6 and
  // its fall; outside it the edge is ignored. The setup frame also reaches this test, but has just
  // cleared the flag.
  if (mWorkFlag[1] != 0 && CheckDropAhead(mYaw, false)) {
    ChainAttack(6, -1);
    SwordDashFall();
  }
}

void CPlNewKesrin::ExVolley() {
  // Two attacks share this code, and the bank is worked out again on each call, so mAttackId must
  // not change during the volley.
  const uint8_t bank = mAttackId == 77 ? 7 : 8;
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      ResetCommand(52);
      Turn(0x20C);
      Motion(bank, 10, false);
      mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
      mVolleyLooped = 0;
      // Waves left to fire. With 3, the first wave leaves 2 and may loop, the second leaves 1 and
      // may loop into motion 20, and the third leaves 0, which shuts the input window so the
      // motion runs out.
      mWorkCount[0] = static_cast<int16_t>(ParamToInt(Param(0x214)));
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (MotionEnded()) {
        SetActionNeutral(5);
        return;
      }
      GroundMove();
      // On a looped pass effect 165 was already started together with motion 11, so it is not
      // started a second time.
      if (Event(1) && mVolleyLooped == 0) EffectOnBone(165, 13, false);
      if (Event(2)) {
        sShellMaker.wave(this, GetBoneMatrix(13), mYaw);
        EndEffect(165);
        StopEffect(175);
        mCharge[0] = 0;
        mWorkCount[0] = static_cast<int16_t>(std::max(mWorkCount[0] - 1, 0));
      }
      if (mWorkCount[0] > 0 && mFormKind != 0) {
        if (Event(3)) mWorkFlag[1] = 1;
        // Event 4 is the deadline: without an attack press latched by now there is no further
        // wave, and the motion plays to its end.
        if (Event(4) && mWorkFlag[2] != 0) {
          Motion(bank, 11, false);
          EffectOnBone(165, 13, false);
          mActStep = 2;
        }
      }
      break;
    default:
      if (MotionEnded()) {
        Motion(bank, mWorkCount[0] <= 1 ? 20 : 10, false, 24.0f);
        mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
        mVolleyLooped = 1;
        Turn(0x210);
        mActStep = 1;
      }
      break;
  }
  // Read after the switch, so a press in the very frame event 3 opens the window counts, while one
  // in the frame of event 4 comes after that test.
  if (mWorkFlag[1] != 0 && PressedAttack()) mWorkFlag[2] = 1;
}

// A negative effect number means none. The first effect sits on bone 0 and is ended with the
// motion only if endAtMotionEnd is set; the second sits on bone 9 and is stopped by event 1.
void CPlNewKesrin::ExBankStep(int number, uint32_t turn, int startEffect, int startEffect2, bool endAtMotionEnd) {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(turn);
    Motion(8, number, false);
    if (startEffect >= 0) EffectOnBone(startEffect, 0, false);
    if (startEffect2 >= 0) EffectOnBone(startEffect2, 9, false);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (MotionEnded()) {
    if (endAtMotionEnd && startEffect >= 0) EndEffect(startEffect);
    SetActionNeutral(5);
    return;
  }
  if (startEffect2 >= 0 && Event(1)) StopEffect(startEffect2);
  GroundMove();
}

void CPlNewKesrin::ExCombo1() { ExBankStep(3, 0x1E0, 162, -1, true); }

void CPlNewKesrin::ExCombo2() { ExBankStep(4, 0x1E4, 163, -1, true); }

void CPlNewKesrin::ExCombo3() { ExBankStep(5, 0x1E8, 164, -1, true); }

// Passes false, so effect 167 is not ended here when the motion finishes.
void CPlNewKesrin::ExStrike() { ExBankStep(8, 0x204, 167, -1, false); }

void CPlNewKesrin::ExBurst() { ExBankStep(9, 0x208, 161, 165, true); }

void CPlNewKesrin::ExDive() {
  switch (mActStep) {
    case 0:
      Turn(0x1EC);
      Motion(8, 6, false);
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      UpdateMotion();
      // Tested before the early return below, so the effect can start while the dive is still
      // waiting for event 1.
      if (Event(2)) EffectOnBone(158, 0, false);
      if (!Event(1)) return;
      const int16_t pitch = DivePitch(0x1F0, 0x1FC, 0x200);
      const float v = Param(0x58);
      // Splits one speed along the pitch: 40 at 30 degrees gives about 34.6 forwards and 20
      // downwards. A positive pitch points down, hence the minus sign on the vertical part.
      SetSpeed(Vu0CosAngle16(pitch) * v, 0.0f);
      SetVelocity(1, -Vu0SinAngle16(pitch) * v, 0.0f);
      ClearVelocityXZ();
      // The dive keeps to this yaw until it lands.
      mWorkYaw[1] = mYaw;
      mActStep = 2;
      return;
    }
    case 2:
      if (CheckGround(Velocity().y)) {
        SetActionAttr(1);
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        Motion(8, 7, false);
        // The landing ends the dive's own effect.
        EndEffect(158);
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
