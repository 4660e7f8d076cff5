// The 2Sword's attacks: its own motion bank 5 (ids 50-64) and the style-0 bank 15 (ids 65-71).
#include <cmath>

#include "game/chara/shell/CPl000Shl0a.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/motion/CDrawOperate.h"

namespace {

constexpr float kGravity = -1.5f;

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

float CPlTavre::PushBack() const {
  const FMATRIX& push = mCollision.mCorrection[0];
  return std::sqrt(push.m[3][0] * push.m[3][0] + push.m[3][2] * push.m[3][2]);
}

// Ids 50 to 56: one combo step each, motions 5/3 to 5/9.
void CPlTavre::DualSwordCombo() {
  if (mActStep == 0) {
    const int n = static_cast<uint8_t>(mAttackId) - 50;
    SetActionAttr(1);
    mWorkYaw[0] = mYaw;
    Turn(0x318 + 4u * static_cast<uint32_t>(n));
    SetMotion(5, static_cast<uint8_t>(3 + n));
    mActStep = 1;
    return;
  }
  SingleStep(10);
}

// Id 57: the finisher with its recovery motion and effect.
void CPlTavre::DualSwordComboFinish() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x374);
    SetMotion(5, 10);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    if (mActStep == 1) {
      SetMotion(5, 25);
      ScriptEffect(648, 1, true, 0);
      mActStep = 2;
    } else {
      SetActionNeutral(10);
    }
  }
}

// Ids 58 to 60: the rush toward the target with one, two or three stages.
void CPlTavre::DualSwordRush() {
  const int id = static_cast<uint8_t>(mAttackId);
  const float d = TargetDistance();
  const float near = Param(0x364);
  if (mActStep >= 3 && mActStep <= 5 && mAttackHitFlag != 0) {
    mAttackHitFlag = 0;
    Turn(0x358);
  }
  // The button test of the follow-up stages: armed on event 1, a frame without the button drops
  // it, and event 2 with the button kept (or the automatic continue) goes on.
  const auto followUp = [this]() {
    if (Event(1)) mWorkFlag[1] = 1;
    if (mWorkFlag[1] != 0 && !HeldAttack()) mWorkFlag[2] = 0;
    return Event(2) && (mWorkFlag[2] != 0 || AutoContinue());
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mWorkYaw[0] = mYaw;
      Turn(0x358);
      SetMotion(5, 20);
      mWorkFlag[0] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      UpdateMotion();
      if (Event(1)) {
        mWorkFlag[0] = 1;
        mAttackHitFlag = 0;
        mActStep = 2;
      } else if (d > near) {
        GroundMove();
      }
      break;
    case 2: {
      UpdateTurn();
      const float pushBack = PushBack();
      if (Ended(UpdateMotion()) || pushBack > Param(0x360) || d < near) {
        SetMotion(5, 21);
        mWorkYaw[0] = mYaw;
        mWorkFlag[0] = mWorkFlag[1] = 0;
        mWorkFlag[2] = 1;
        mAttackHitFlag = 0;
        mActStep = 3;
      } else {
        GroundMove();
      }
      break;
    }
    case 3:
    case 4: {
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        return;
      }
      const bool more = mActStep == 3 ? id >= 59 : id == 60;
      if (more && followUp()) {
        if (mActStep == 3) {
          SetMotion(5, 22);
          mWorkFlag[1] = 0;
          mWorkFlag[2] = 1;
        } else {
          SetMotion(5, 23);
          ScriptEffect(645, 1, true, 0);
        }
        mWorkYaw[0] = mYaw;
        ++mActStep;
      } else if (d > near) {
        GroundMove();
      }
      break;
    }
    default:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        return;
      }
      if (d > near) GroundMove();
      break;
  }
  if (mWorkFlag[0] != 0) DropCheck();
}

// Id 61: the rising attack that ends in a jump.
void CPlTavre::DualSwordLauncher() {
  if (mActStep == 0) {
    mWorkYaw[1] = mWorkYaw[0];
    StartAirStrike(5, 17, 0x334, 0x338, 0x340, false);
    return;
  }
  AirStrikeStep(5, mWorkYaw[1], 2.0f);
}

// Id 62: held on its first event it becomes id 63 in the same frame.
void CPlTavre::DualSwordUpperSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(5, 18);
    Turn(0x348);
    EffectOnBone(EffectNo(73, 124), 1, false);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (Ended(UpdateMotion())) {
    if (IsSplitPlayer()) {
      gEfcPubStop.RaiseMask(3, 1u << 28);
    } else {
      gEfcPubStop.RaiseMask(2, 1u << 9);
    }
    SetActionNeutral(5);
    return;
  }
  if (Event(1) && HeldAttack()) {
    ChainAttack(63, 0, -1);
    DualSwordRisingSlash();
    return;
  }
  // A locked target near in the XZ plane stops the advance at whatever height it is.
  const bool close =
      mLockFlag != 0 && std::hypot(mLockOnPos.x - mPos.x, mLockOnPos.z - mPos.z) < Param(0x34c);
  if (!close) GroundMove();
}

// Id 63: the slash that lifts the player and ends in a jump.
void CPlTavre::DualSwordRisingSlash() {
  switch (mActStep) {
    case 0:
      SetMotion(5, 19);
      mWorkYaw[0] = mYaw;
      mActStep = 1;
      return;
    case 1:
      UpdateMotion();
      GroundMove();
      if (Event(1)) {
        LiftOff(Param(0x350), Param(0x354));
        mActStep = 2;
      }
      return;
    default:
      if (LandingCheck()) return;
      AirMove(mWorkYaw[0]);
      if (Ended(UpdateMotion())) SetActionJump(8, 5, Velocity().y, Accel().y);
      return;
  }
}

// Id 64: the loop repeats while the window holds; a restart pauses the move for one frame.
void CPlTavre::DualSwordHoldCombo() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x374);
    mWorkYaw[0] = mYaw;
    SetMotion(5, 11);
    StartHoldWindow(10, Param(0x648), Param(0x64c), Param(0x650));
    mWorkFlag[0] = 0;
    mWorkFlag[1] = 1;
    Spark();
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    PollRelease(0);
    if (Ended(UpdateMotion())) {
      if (mWorkFlag[0] != 0) {
        SetMotion(5, 26);
        EffectOnBone(EffectNo(90, 91), 1, false);
        mActStep = 2;
      } else {
        SetMotion(5, 30, 201.0f);
        mWorkFlag[1] = 0;
      }
      return;
    }
    PausedMove(1);
    return;
  }
  if (AtEndElseMove()) {
    // Both players raise it in the main player's word.
    gEfcPubStop.RaiseMask(2, IsSplitPlayer() ? 1u << 27 : 1u << 26);
    SetActionNeutral(10);
  }
}

// Id 65.
void CPlTavre::DualSwordStyleStrike() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x378);
    SetMotion(15, 0);
    EffectOnBone(63, 1, false);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    gEfcPubStop.RaiseMask(1, 1u << 31);
    SetActionNeutral(5);
  }
}

// Id 66: one ground wave 40 frames after the start, unless the motion ends first.
void CPlTavre::DualSwordStyleWave() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x37c);
    SetMotion(15, 1);
    EffectOnBone(89, 1, false);
    mWorkTimer[2] = 40.0f;
    mActSubStep = 0;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    gEfcPubStop.RaiseMask(2, 1u << 25);
    SetActionNeutral(5);
    return;
  }
  if (CountDownOnce()) CPl000Shl0a::Create(this, GetBoneMatrix(1), mYaw);
}

// Id 67.
void CPlTavre::DualSwordStyleCross() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x380);
    SetMotion(15, 2);
    EffectOnBone(42, 1, false);
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    if (AtEndElseMove()) {
      SetMotion(15, 3);
      gEfcPubStop.RaiseMask(1, 1u << 10);
      mActStep = 2;
    }
    return;
  }
  NeutralOrMove(5);
}

// Ids 68 and 69: the air strikes toward the target.
void CPlTavre::DualSwordStyleAirStrike() {
  if (mActStep == 0) {
    if (static_cast<uint8_t>(mAttackId) == 68) {
      StartAirStrike(15, 4, 0x384, 0x388, 0x390, true);
    } else {
      StartAirStrike(15, 5, 0x398, 0x39c, 0x3a4, true);
    }
    return;
  }
  AirStrikeStep(5, mYaw, 2.0f);
}

// Id 70: the fall to the ground and the landing.
void CPlTavre::DualSwordStyleDive() {
  if (mActStep == 0) {
    StartAirStrike(15, 6, 0x3ac, 0x3b0, 0x3b8, true);
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    UpdateMotion();
    if (Velocity().y >= 0.0f || !CheckGround(Velocity().y)) {
      AirMove(mYaw);
      if (mGroundSpeed < 2.0f) ClearSpeed();
      return;
    }
    SetStateFlag(PL_STATE_GROUND);
    ClearStateFlag(PL_STATE_AIR);
    SetActionAttr(1);
    SetMotion(15, 7);
    EffectOnBone(74, 1, false);
    mActStep = 2;
    return;
  }
  if (Ended(UpdateMotion())) {
    gEfcPubStop.RaiseMask(2, 1u << 10);
    SetActionNeutral(5);
  } else {
    AddMotionTrans(3);
  }
}

// Id 71: the air spin rises while the window holds and leaves falling.
void CPlTavre::DualSwordStyleAirSpin() {
  if (mActStep == 0) {
    SetStateFlag(PL_STATE_AIR);
    ClearStateFlag(PL_STATE_GROUND);
    mWorkYaw[0] = mYaw;
    SetMotion(15, 8);
    StartHoldWindow(0, Param(0x528), Param(0x52c), Param(0x530));
    SetAirActionCount(0);
    ClearSpeed();
    ClearVelocityXZ();
    mWorkFlag[0] = 0;
    mWorkFlag[1] = 1;
    Spark();
    EffectOnBone(84, 1, false);
    gEfcPubStop.RaiseMask(1, 1u << 10);
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    PollRelease(0);
    if (Ended(UpdateMotion())) {
      if (mWorkFlag[0] != 0) {
        SetMotion(15, 9);
        mActStep = 2;
      } else {
        SetMotion(15, 10, 68.0f);
        mWorkFlag[1] = 0;
      }
      return;
    }
    if (mWorkFlag[1] != 0) {
      AddMotionTrans(3);
      mPos.y += Param(0x61c) * TimeRate();
    }
    mWorkFlag[1] = 1;
    return;
  }
  if (Ended(UpdateMotion())) {
    gEfcPubStop.RaiseMask(2, 1u << 20);
    Velocity().y = -6.0f;
    SetActionJump(8, 5, -6.0f, kGravity);
  } else {
    AddMotionTrans(3);
  }
}
