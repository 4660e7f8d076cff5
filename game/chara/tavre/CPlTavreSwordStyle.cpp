// The Sword's style-0 moves (motion bank 13): the throw and the catch, the spin-hold, the spin,
// the ground strikes, the air dive and the four air strikes; and the Fight's dive (bank 7), the
// same dive on the Fight's own bank. Also the air-move helpers the other melee weapons share.
#include <cmath>

#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/ParamToInt.h"
#include "high/motion/CDrawOperate.h"
#include "low/Vu0.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint8_t kSwordId = 0;
constexpr float kGravity = -1.5f;
constexpr float kSpinHoldStep = 0.6981317f;  // 40 degrees, in radians

bool Ended(int status) { return status == MOTION_STATE_END; }

// Degrees to a whole 16-bit step count, not yet wrapped.
int32_t StepsOfDegrees(float degrees) { return ParamToInt(static_cast<double>(degrees) * 65536.0 / 360.0 + 0.5); }

}  // namespace

int16_t CPlTavre::AngleOfDegrees(float degrees) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(StepsOfDegrees(degrees))));
}

void CPlTavre::SingleStep(uint8_t blend) {
  UpdateTurn();
  NeutralOrMove(blend);
}

void CPlTavre::NeutralOrMove(uint8_t blend) {
  if (AtEndElseMove()) SetActionNeutral(blend);
}

bool CPlTavre::AtEndElseMove() {
  if (Ended(UpdateMotion())) return true;
  GroundMove();
  return false;
}

void CPlTavre::PollRelease(int flag) {
  if (mWorkFlag[flag] == 0 && !UpdateHoldWindow()) mWorkFlag[flag] = 1;
}

void CPlTavre::PausedMove(int flag) {
  if (mWorkFlag[flag] != 0) GroundMove();
  mWorkFlag[flag] = 1;
}

bool CPlTavre::CountDownOnce() {
  if (mActSubStep == 0 && mWorkTimer[2] > 0.0f) {
    mWorkTimer[2] -= TimeRate();
    if (mWorkTimer[2] <= 0.0f) {
      mWorkTimer[2] = 0.0f;
      mActSubStep = 1;
      return true;
    }
  }
  return false;
}

void CPlTavre::StartAirStrike(uint8_t bank, uint8_t motion, uint32_t turn, uint32_t speed, uint32_t vertical,
                              bool toTarget) {
  SetMotion(bank, motion);
  if (toTarget) {
    StartTurnToTarget(3641, Param(turn), 2);
  } else {
    Turn(turn);
  }
  SetSpeed(Param(speed), Param(speed + 4));
  SetVelocity(1, Param(vertical), Param(vertical + 4));
  ClearVelocityXZ();
  mActStep = 1;
}

void CPlTavre::AirStrikeStep(uint8_t blend, int16_t yaw, float minSpeed) {
  UpdateTurn();
  if (LandingCheck()) return;
  if (Ended(UpdateMotion())) {
    SetActionJump(8, blend, Velocity().y, kGravity);
    return;
  }
  if (Event(1)) Accel().y = kGravity;
  AirMove(yaw);
  if (mGroundSpeed < minSpeed) ClearSpeed();
}

// Id 15: the throw. The Sword leaves the hand on a motion event, homing when the attack allows
// it and a target is locked; only a Sword still in the hand is thrown.
void CPlTavre::SwordThrow() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0xa0);
    SetMotion(13, 0, -1.0f, 1, 255, 1);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  const bool ended = Ended(UpdateMotion());
  if ((mTrigger2 & 0x0F) != 0) {
    for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
      if (mWeaponId[slot] != kSwordId || mpWeapon[slot] == nullptr || mWeaponState[slot] != 0) continue;
      const int homing = (mActionAttr & 0x20000) != 0 && mLockFlag != 0 ? 1 : 0;
      if (mpWeapon[slot]->Launch(homing, mYaw, &mLockOnPos)) {
        ScriptEffect(141, 1, true, 0);
        mWeaponTimer[slot] = Param(0xa4);
        mWeaponState[slot] = 1;
        mRecallWait = Param(0xa8);
      }
      break;
    }
  }
  if (ended) {
    SetActionNeutral(10);
  } else {
    GroundMove();
  }
}

// Id 16.
void CPlTavre::SwordStyleSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x1e4);
    SetMotion(13, 19, -1.0f, 1, 255, 3);
    mActStep = 1;
    return;
  }
  SingleStep(5);
}

void CPlTavre::StyleAirDive(uint8_t bank, uint8_t startMotion, uint8_t landMotion, bool toTarget) {
  switch (mActStep) {
    case 0:
      if (toTarget) {
        StartTurnToTarget(3641, Param(0xbc), 2);
      } else {
        Turn(0xbc);
      }
      SetMotion(bank, startMotion);
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      UpdateMotion();
      if (!Event(1)) return;
      int32_t angle = StepsOfDegrees(Param(0x554));
      const FMATRIX* chest = GetBoneMatrix(2);
      if (mLockFlag != 0 && chest != nullptr) {
        // Positive angles dive downward: the target below the chest gives a steeper dive.
        const float drop = chest->m[3][1] - mLockOnPos.y;
        const float dx = mLockOnPos.x - chest->m[3][0];
        const float dz = mLockOnPos.z - chest->m[3][2];
        angle = Vu0Atan2Angle16(drop, std::sqrt(dx * dx + dz * dz));
        const int32_t lowest = StepsOfDegrees(Param(0x55c));
        const int32_t highest = StepsOfDegrees(Param(0x560));
        if (angle < lowest) angle = lowest;
        if (angle > highest) angle = highest;
      }
      const float speed = Param(0x558);
      SetSpeed(Vu0CosAngle16(angle) * speed, 0.0f);
      SetVelocity(1, -Vu0SinAngle16(angle) * speed, 0.0f);
      ClearVelocityXZ();
      mWorkYaw[1] = mYaw;
      EffectOnBone(EffectNo(14, 100), 1, false);
      mActStep = 2;
      return;
    }
    case 2:
      if (!CheckGround(Velocity().y)) {
        AirMove(mWorkYaw[1]);
        UpdateMotion();
        return;
      }
      SetActionAttr(1);
      ClearStateFlag(PL_STATE_AIR);
      SetStateFlag(PL_STATE_GROUND);
      SetMotion(bank, landMotion);
      TriggerA(0, 0x4000, 0x10);
      mActStep = 3;
      return;
    default:
      NeutralOrMove(5);
      return;
  }
}

// Id 17: the dive at an angle toward the target.
void CPlTavre::SwordStyleAirDive() { StyleAirDive(13, 4, 5, true); }

// Id 116: the same dive on the Fight's bank, turning by the stick.
void CPlTavre::FightAirDive() { StyleAirDive(7, 12, 13, false); }

// Id 18.
void CPlTavre::SwordStyleStrike() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0xb0);
    SetMotion(13, 11, -1.0f, 1, 255, 3);
    EffectOnBone(17, 1, false);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    SetActionNeutral(5);
    gEfcPubStop.RaiseMask(0, 0x20000);
  }
}

// Ids 19 to 22: the air strikes.
void CPlTavre::SwordStyleAirStrike1() {
  if (mActStep == 0) return StartAirStrike(13, 7, 0xd0, 0xe0, 0xe8, true);
  AirStrikeStep(0, mYaw, 2.0f);
}

void CPlTavre::SwordStyleAirStrike2() {
  if (mActStep == 0) return StartAirStrike(13, 8, 0xd4, 0xf0, 0xf8, true);
  AirStrikeStep(5, mYaw, 2.0f);
}

void CPlTavre::SwordStyleAirStrike3() {
  if (mActStep == 0) return StartAirStrike(13, 9, 0xd8, 0x100, 0x108, true);
  AirStrikeStep(5, mYaw, 2.0f);
}

void CPlTavre::SwordStyleAirStrike4() {
  if (mActStep == 0) return StartAirStrike(13, 10, 0xdc, 0x110, 0x118, true);
  AirStrikeStep(5, mYaw, 2.0f);
}

// Id 23: catching the recalled Sword.
void CPlTavre::SwordCatch() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(13, 15, -1.0f, 1, 255, 5);
    mActStep = 1;
    return;
  }
  NeutralOrMove(10);
}

// Id 24: the Sword spins in front of the player, 40 degrees a frame, while the window lasts.
void CPlTavre::SwordStyleSpinHold() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x1e4);
    SetMotion(13, 12, -1.0f, 1, 255, 3);
    StartHoldWindow(3, Param(0x1e8), Param(0x1ec), Param(0x1f0));
    mActSubStep = 0;
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    if (!UpdateHoldWindow()) {
      SetMotion(13, 13, -1.0f, 1, 255, 3);
      mActStep = 2;
      return;
    }
    if (mActSubStep == 0) {
      if (Event(1)) {
        mWorkTimer[4] = 0.0f;
        mActSubStep = 1;
      }
    } else {
      CPlayerWeapon* sword = WeaponOf(kSwordId);
      if (sword == nullptr) {
        SetActionNeutral(5);
        return;
      }
      mWorkTimer[4] -= kSpinHoldStep * TimeRate();
      sword->mRotationPending = 1;
      sword->mVector[2] = FVECTOR{0.0f, mWorkTimer[4], 0.0f, sword->mVector[2].w};
    }
    if (!Ended(UpdateMotion())) GroundMove();
    return;
  }
  if (Ended(UpdateMotion())) SetActionNeutral(5);
}

// Id 208: the spin kept while the window lasts; the closing motion comes when the yaw comes
// round to where the spin started.
void CPlTavre::SwordStyleSpin() {
  const int16_t spin = AngleOfDegrees(Param(0x618) * TimeRate());
  const auto fromStart = [this] { return static_cast<int16_t>(mYaw - mWorkYaw[0] - 0x8000); };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      SetMotion(13, 18);
      StartHoldWindow(4, Param(0x62c), Param(0x634), Param(0x630));
      Spark();
      mWorkYaw[0] = mYaw;
      mWorkFlag[0] = 0;
      mWorkFlag[1] = 1;
      mWorkFlag[2] = 0;
      mWorkYaw[1] = 0;
      mActStep = 1;
      return;
    case 1:
      if (Ended(UpdateMotion())) mWorkFlag[2] = 1;
      PollRelease(0);
      mWorkYaw[1] = static_cast<int16_t>(mWorkYaw[1] + spin);
      if (mWorkFlag[2] != 0 &&
          static_cast<int32_t>(static_cast<uint16_t>(mWorkYaw[1])) > StepsOfDegrees(Param(0x638))) {
        SetMotion(13, 21, 24.0f);
        mWorkYaw[1] = 0;
        gMseGrm.PlaySe3d(1, 4, mPos, 0, 0, 0);
      }
      if (mWorkFlag[1] != 0) {
        if (GetMotionFrame(1) >= 23.0f) mWorkFlag[1] = 0;
        GroundMove();
        return;
      }
      mYaw = static_cast<int16_t>(mYaw + spin);
      if (mWorkFlag[0] != 0) {
        mWorkYaw[2] = fromStart();
        mActStep = 2;
      }
      return;
    case 2: {
      UpdateMotion();
      mYaw = static_cast<int16_t>(mYaw + spin);
      const int16_t now = fromStart();
      if (now > mWorkYaw[2]) {
        mYaw = mWorkYaw[0];
        SetMotion(13, 20);
        mActStep = 3;
        return;
      }
      mWorkYaw[2] = now;
      return;
    }
    default:
      NeutralOrMove(5);
      return;
  }
}
