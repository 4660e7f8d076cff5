// The seizing boss's grab: the lunge that seizes the player (action 35), the hold that drains him
// while he mashes to escape (action 36) and the release (action 37).
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028";
constexpr int kHolder = 2;
constexpr uint32_t kHoldColour = 0x18FF80FFu;
constexpr uint32_t kReleaseColour = 0x80000000u;

// By level class x 3 + phase.
constexpr float kReach[9] = {100, 100, 100, 120, 120, 120, 150, 150, 150};
constexpr float kLungeAccel[9] = {0.1f, 0.1f, 0.1f, 0.15f, 0.15f, 0.15f, 0.2f, 0.2f, 0.2f};
constexpr float kLungeMax[9] = {11, 11, 11, 13, 13, 13, 15, 15, 15};
constexpr float kHoldTime[9] = {360, 420, 480, 420, 480, 560, 480, 560, 620};
constexpr float kDrain[9] = {10, 10, 10, 12, 12, 12, 15, 15, 15};
constexpr float kDrainShare[9] = {0.5f, 0.5f, 0.5f, 0.7f, 0.7f, 0.7f, 0.9f, 0.9f, 0.9f};
constexpr uint16_t kEscapeGoal[9] = {80, 80, 80, 110, 110, 110, 140, 140, 140};

}  // namespace

void CEm028::LungeFrame(const CPlayer& player) {
  FVECTOR dir{player.mPos.x - mPos.x, 0.0f, player.mPos.z - mPos.z, 0.0f};
  const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
  if (len > 0.0f) {
    dir.x /= len;
    dir.z /= len;
  }
  mMoveSpeed = UtilAddLimit(mMoveSpeed, kLungeMax[Index()], kLungeAccel[Index()] * mSpeed);
  mPos.x += dir.x * mMoveSpeed * mSpeed;
  mPos.z += dir.z * mMoveSpeed * mSpeed;
}

void CEm028::GrabGlow() {
  const bool open = mGrabWindow != 0 && (mActionStatus == 35 || mActionStatus == 36);
  const FMATRIX* bone1 = mpBody[1] != nullptr ? mpBody[1]->mpWorld : &mBodyMatrix;
  if (open) {
    if (mGrabGlow.Get() == nullptr) {
      if (CEffectBase* e = CEffectBase::Create(3, 860, nullptr, 0x10)) {
        e->SetParent(nullptr, bone1, 1);
        mGrabGlow = e;
      }
    }
  } else if (mGrabGlow.Get() != nullptr) {
    mGrabGlow.Kill();
    CEffectBase::Create(3, 869, bone1, 0x10);
  }
}

void CEm028::ActionSeize() {
  CPlayer* player = EmMainPlayer();
  uint8_t& step = CWork::mStep[2];
  switch (step) {
    case 0:
      mSeizeTicket = 0;
      step = 1;
      StopSatellites();
      mGrabWindow = 0;
      [[fallthrough]];
    case 1: {
      const uint8_t trigger = mTable[0].GetTrigger(0, 0);
      if (trigger == 8) {
        mTable[0].ClearTrigger(0, 0);
        mGrabWindow = 1;
      } else if (trigger == 9) {
        mTable[0].ClearTrigger(0, 0);
        mGrabWindow = 0;
        step = 2;
        if (player != nullptr) LungeFrame(*player);
        break;
      }
      if (mSeizeTicket != 0 || mGrabWindow == 0 || player == nullptr) break;
      if (Vu0DistanceXZ(&player->mPos, &mPos) >= kReach[Index()]) {
        LungeFrame(*player);
        break;
      }
      mMoveSpeed = 0.0f;
      if (std::fabs(player->mPos.y - mPos.y) >= 50.0f) break;  // the lunge stops in place
      uint32_t size = 0;
      void* motions = mItems.Get(EM028_ITEM_SEIZED_MOTION, &size);
      mSeizedBank = SMotionBank{motions, size};
      mSeizeTicket = static_cast<uint8_t>(player->BeginCaught(kHolder, motions != nullptr ? &mSeizedBank : nullptr));
      if (mSeizeTicket != 0 && player->SetCaughtState(kHolder, mSeizeTicket, 0, 20) != 0) {
        StartAction(36);
        FacePlayer();
        break;
      }
      mGrabWindow = 0;
      step = 2;
      break;
    }
    case 2:
      if (mTable[0].IsEnd()) Continue();
      break;
    default:
      KernelAssert(false, "false", kSource, 3175);
      break;
  }
  if (mActionStatus == 35 && step != 2) FacePlayer();
  CLockOnTarget::RegisterTarget(&mLockOn);
}

void CEm028::ActionHold() {
  CPlayer* player = EmMainPlayer();
  uint8_t& step = CWork::mStep[2];
  if (step > 1) {
    KernelAssert(false, "false", kSource, 3296);
    CLockOnTarget::RegisterTarget(&mLockOn);
    return;
  }
  if (player == nullptr) {
    EndHold(EM028_HOLD_LOST);
    return;
  }
  if (step == 0) {
    player->StartButtonMash(0, kEscapeGoal[Index()]);
    mHoldTimer = kHoldTime[Index()];
    step = 1;
    const float yaw = static_cast<float>(GetEnemyYaw(this)) * (6.2831855f / 65536.0f);
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    const float x = -2.457f;
    const float z = -39.76f;
    // Level with him: the offset has no height, and the hover leaves the held pair as placed.
    mPos.x = player->mPos.x + x * c + z * s;
    mPos.y = player->mPos.y;
    mPos.z = player->mPos.z - x * s + z * c;
    // The player's own frame turns it by its yaw, so the yaw is what makes it face the boss.
    player->mYaw = static_cast<int16_t>(GetEnemyYaw(this) - 0x7FFF);
    player->Rotation().y = static_cast<float>(player->mYaw) * (6.2831855f / 65536.0f);
    UtilReqBossCameraStep(1);
    gFadeControl.FadeOut(kHoldColour, 40);
  }
  const float drain = kDrain[Index()] * mSpeed;
  if (player->SubVitality(drain) > 0.0f) {
    mDamageResult.hp = std::min(mDamageResult.hp + kDrainShare[Index()] * drain, mHpMax);
  }
  uint8_t score = 0;
  uint8_t state = 20;
  uint8_t argument = 0;
  if (player->UpdateButtonMash(&score)) {
    state = 21;
  } else {
    mHoldTimer -= mSpeed;
    if (mHoldTimer < 0.0f) {
      state = 22;
      argument = 1;
    }
  }
  const bool held = player->SetCaughtState(kHolder, mSeizeTicket, argument, state) != 0;
  if (state == 21) {
    EndHold(EM028_HOLD_ESCAPED);
  } else if (state == 22) {
    EndHold(EM028_HOLD_TIMED_OUT);
  } else if (!held) {
    EndHold(EM028_HOLD_LOST);
  } else {
    CLockOnTarget::RegisterTarget(&mLockOn);
  }
}

void CEm028::LeaveHold() {
  mSeizeTicket = 0;
  mGrabWindow = 0;
  UtilReqBossCameraStep(0);
  gFadeControl.FadeIn(kReleaseColour, 20);
}

void CEm028::EndHold(int how) {
  LeaveHold();
  switch (how) {
    case EM028_HOLD_ESCAPED:
      mFlags[EM028_F_HEAVY] = 1;
      break;
    case EM028_HOLD_TIMED_OUT:
      StartAction(37);
      break;
    default:
      EndSequence(9);
      break;
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
}

void CEm028::ActionRelease() {
  uint8_t& step = CWork::mStep[2];
  if (step == 0) {
    mGrabWindow = 0;
    step = 1;
  }
  if (step == 1) {
    if (mTable[0].IsEnd()) Continue();
  } else {
    KernelAssert(false, "false", kSource, 3357);
  }
  // Letting the player go, the boss is no lock-on target.
}
