// The guard release of the guard style (attack ids 190-197, bank 24): the stored guard gauge
// becomes a strike whose speed grows with it. And the Gun hold shot (attack 136, bank 8): the
// player keeps a grabbed enemy at the held-target point and fires into it while the mash input
// keeps coming.
#include <algorithm>
#include <cmath>

#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/world/CActor.h"
#include "high/work/CWork.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavreGuard";

// The hold shot's mash bits by rank row (ranks 0-3, 4-5, 6-7) and stage.
constexpr uint8_t kHoldShotMashBits[3][6] = {
    {28, 31, 32, 32, 32, 32}, {28, 29, 30, 31, 32, 32}, {28, 29, 29, 30, 31, 32}};

// The release motions of bank 24 by guard level 0, 1, 2, 3 and above.
constexpr uint8_t kGroundMotion[3][4] = {{17, 37, 38, 39}, {40, 41, 42, 43}, {16, 45, 46, 47}};
constexpr uint8_t kAirMotion[3][4] = {{20, 49, 50, 51}, {52, 53, 54, 55}, {19, 57, 58, 59}};

// The speed-factor entries of data block 9 (a, b, c: F = (a x g + b) x c) of the three strikes.
constexpr uint32_t kFactor[3][3] = {{0x234, 0x238, 0x23c}, {0x240, 0x244, 0x248}, {0x24c, 0x250, 0x254}};
// The air strikes' ground speed and acceleration in data block 9 (lead-in first).
constexpr uint32_t kAirSpeed[4][2] = {{0x1c8, 0x1cc}, {0x1d0, 0x1d4}, {0x1d8, 0x1dc}, {0x1e0, 0x1e4}};

constexpr uint8_t kLeadInGround = 190;
constexpr uint8_t kLeadInAir = 194;

bool Ended(int status) { return status == MOTION_STATE_END; }
int RankRow(int rank) { return rank <= 3 ? 0 : rank <= 5 ? 1 : 2; }

// The held object's kind: the life state of its work (1 created, 2 running; 0, 3 and 4 gone or
// going). An object that is no work, or whose work went, counts as gone.
int HeldKind(IActor* held) {
  const CActor* actor = dynamic_cast<const CActor*>(held);
  return actor != nullptr ? actor->GetLifeState() : WORK_STATE_IDLE;
}

}  // namespace

int CPlTavre::HoldShotMashBit(int rank, int stage) {
  return kHoldShotMashBits[RankRow(std::max(rank, 0))][std::clamp(stage, 0, 5)];
}

uint8_t CPlTavre::GuardMotionLevel() const { return std::min<uint8_t>(mGuardLevel, 3); }

void CPlTavre::SpendGuardGauge() {
  mGuardGauge = 0.0f;
  UpdateGuardLevel();
}

// Step 0 shared by both releases: the motion, F, the attack speed, the gauge and the effects.
void CPlTavre::StartGuardRelease(bool air) {
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  const uint8_t leadIn = air ? kLeadInAir : kLeadInGround;
  SetActionAttr(1);
  mWorkFlag[0] = 1;
  mWorkTimer[0] = 1.0f;
  const float g = mGuardGauge == 0.0f ? 1.0f : mGuardGauge;
  mWorkYaw[0] = mYaw;
  const uint8_t level = GuardMotionLevel();
  float factor = 1.0f;
  if (id == leadIn) {
    if (air) {
      SetMotion(24, 18);
      factor = mGuardGauge * 0.1f;
    } else {
      SetMotion(24, 15);
      factor = (Param9(kFactor[2][0]) * g + Param9(kFactor[2][1])) * Param9(kFactor[2][2]);
    }
    Turn(0x218);
    mWorkFlag[0] = 0;
    mActStep = 1;
  } else {
    const int strike = id - leadIn - 1;
    SetMotion(24, (air ? kAirMotion : kGroundMotion)[strike][level]);
    factor = (Param9(kFactor[strike][0]) * g + Param9(kFactor[strike][1])) * Param9(kFactor[strike][2]);
    if (strike == 0) mWorkTimer[0] = Param9(0x2c8);
    mActStep = 2;
  }
  if (air) {
    const uint32_t* speed = kAirSpeed[id - leadIn];
    SetSpeed(Param9(speed[0]), Param9(speed[1]));
  }
  SetAttackSpeed(factor);
  mReleaseTimer = 0.0f;
  if (id != leadIn) SpendGuardGauge();
  mAttackHitFlag = 0;
  if (mGuardLevel != 0) EffectOnBone(61, 1, false);
  EffectOnBone(15, 1, false);
}

// Ids 190-193.
void CPlTavre::GuardRelease() {
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  if (mActStep == 0) {
    if (!KernelAssert(id >= 190 && id <= 193, "false", SOURCE, __LINE__)) {
      SetActionNeutral(10);
      return;
    }
    StartGuardRelease(false);
    return;
  }
  mReleaseTimer += FrameTime();
  if (mActStep == 1) {
    UpdateTurn();
    if (Ended(UpdateMotion())) {
      SetMotion(24, kGroundMotion[2][GuardMotionLevel()]);
      mActStep = 2;
    }
  } else if (Ended(UpdateMotion())) {
    gEfcPubStop.RaiseMask(0, 1u << 15);
    gEfcPubStop.RaiseMask(1, 1u << 29);
    SetActionNeutral(5);
    return;
  }
  // The lead-in spends the gauge only once it has hit; until then the player moves.
  if (id == kLeadInGround && mAttackHitFlag != 0) {
    SpendGuardGauge();
  } else {
    MoveOnFloorByMotion(mYaw, mWorkTimer[0]);
  }
}

// Ids 194-197.
void CPlTavre::GuardReleaseAir() {
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  if (mActStep == 0) {
    if (!KernelAssert(id >= 194 && id <= 197, "false", SOURCE, __LINE__)) {
      SetActionNeutral(10);
      return;
    }
    StartGuardRelease(true);
    ClearVelocityAxis(1);
    ClampAirShotCount(0);
    return;
  }
  mReleaseTimer += FrameTime();
  if (mActStep == 1) {
    UpdateTurn();
    if (Ended(UpdateMotion())) {
      SetMotion(24, kAirMotion[2][GuardMotionLevel()]);
      mActStep = 2;
    }
    if (id == kLeadInAir && mAttackHitFlag != 0) SpendGuardGauge();
    MoveWithGravityByMotion(mYaw, mWorkTimer[0]);
    return;
  }
  if (Ended(UpdateMotion())) {
    gEfcPubStop.RaiseMask(0, 1u << 15);
    gEfcPubStop.RaiseMask(1, 1u << 29);
    SetActionJump(8, 5, Velocity().y, -1.5f);
    return;
  }
  if (id == kLeadInAir && mAttackHitFlag != 0) SpendGuardGauge();
  if (Event(1)) Accel().y = -1.5f;
  if (Velocity().y < 0.0f && CheckGround(0.0f)) {
    SetActionLand();
    return;
  }
  MoveWithGravityByMotion(mYaw, mWorkTimer[0]);
}

// ---- Gun hold shot ----

bool CPlTavre::IsHoldTargetInReach() {
  IActor* held = mRideEnemy.GetLinked();
  if (held == nullptr || HeldKind(held) != WORK_STATE_RUNNING || mFightRiseLevel != 0) return false;
  // The actor's down query (an enemy answers it while it lies down).
  if (!held->CanBeGrabbed(0)) return false;
  FVECTOR position;
  held->GetPos(&position);
  const uint8_t type = held->mId;
  const bool large = (type >= 12 && type <= 15) || type == 24;
  const float dx = position.x - mExtraPoint.x;
  const float dy = position.y - mExtraPoint.y;
  const float dz = position.z - mExtraPoint.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) >= (large ? 28.0f : 24.0f)) return false;
  held->SetPos(&mExtraPoint);
  return true;
}

void CPlTavre::KeepCloseToHeld() {
  const float dx = mPos.x - mExtraPoint.x;
  const float dy = mPos.y - mExtraPoint.y;
  const float dz = mPos.z - mExtraPoint.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 100.0f) return;
  mPos.x = mExtraPoint.x - Vu0SinAngle16(mYaw) * 50.0f;
  mPos.z = mExtraPoint.z - Vu0CosAngle16(mYaw) * 50.0f;
}

// Id 136.
void CPlTavre::GunHoldShot() {
  // The target-switch button does nothing during the hold shot.
  mL3Latch = 0;
  const int kind = HeldKind(mRideEnemy.GetLinked());
  if (!mRideEnemy.IsEmpty() && kind != WORK_STATE_CREATED && kind != WORK_STATE_RUNNING) mRideEnemy.Clear();
  const float rate = TimeRate();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      SetMotion(8, 33);
      mYaw = CalcYawToPos(&mExtraPoint);
      Spark();
      mActStep = 1;
      break;
    case 1:
      if (!IsHoldTargetInReach()) {
        ResetButtonCommands(PAD_SQUARE);
        SetActionNeutral(10);
        return;
      }
      KeepCloseToHeld();
      if (Ended(UpdateMotion())) {
        SetMotion(8, 34);
        FireGun(0, 2, 0, 0);
        mWorkTimer[0] = Param(0x1d8);
        mWorkCount[0] = 0;
        mWorkTimer[1] = 0.0f;
        mWorkCount[1] = 0;
        mActStep = 2;
      }
      break;
    case 2: {
      if (!IsHoldTargetInReach()) {
        SetMotion(8, 39);
        mActStep = 4;
        return;
      }
      KeepCloseToHeld();
      mWorkTimer[0] -= rate;
      if (mWorkTimer[0] < 0.0f) {
        mWorkTimer[0] = Param(0x1dc);
        if (mWorkCount[0] < 5) ++mWorkCount[0];
      }
      mWorkTimer[1] += rate;
      if (mWorkTimer[1] >= Param(0x1e0) - 5.0f && IsHeld(PAD_SQUARE)) mWorkCount[1] = 1;
      const bool ended = Ended(UpdateMotion());
      if (!ended && !(mWorkTimer[1] >= Param(0x1e0) && mWorkCount[1] != 0)) return;
      if (IsCommand(HoldShotMashBit(mStylishCount.mRank, mWorkCount[0]))) {
        SetMotion(8, 34);
        FireGun(0, 2, 0, 0);
        mWorkTimer[1] = 0.0f;
        mWorkCount[1] = 0;
      } else {
        SetMotion(8, 39);
        mActStep = 4;
      }
      break;
    }
    default:
      if (Ended(UpdateMotion())) SetActionNeutral(10);
      break;
  }
}
