// The forward blast.
#include "game/chara/shell/CPl000Shl0b.h"

#include <algorithm>

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl0b";
constexpr FVECTOR kOffset{0.0f, 0.0f, 50.0f, 1.0f};
constexpr float kAimDistance = 600.0f;
constexpr float kGrowth = 1.0f;
constexpr float kCap = 10.0f;
constexpr float kLife = 600.0f;
constexpr float kBurstWait = 3.0f;
constexpr float kRange[3] = {300.0f, 500.0f, 800.0f};
constexpr int kFirstRow = 32;
constexpr uint32_t kMask = 0x30F3F;
constexpr int kFlyEffect = 605;
constexpr int kBurstEffect = 606;
constexpr int kBurstSound = 12;
constexpr int kFightSoundSet = 4;

enum : int { kContactEntry = 0, kAttackEntry = 1 };

const SPl000PairCollision kCollision = Pl000SpherePair(0.0f, 10.0f, 90.0f);

}  // namespace

CPl000Shl0b* CPl000Shl0b::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, int8_t level) {
  // The clamp keeps mLevel a valid index for kRange and for the attack rows: a level of 5 becomes
  // 2, and -1 becomes 0.
  if (!KernelAssert(level >= 0 && level <= 2, "false", kSource, __LINE__)) {
    level = static_cast<int8_t>(std::clamp<int>(level, 0, 2));
  }
  CPl000Shl0b* shell = CreateShell<CPl000Shl0b>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  shell->mLevel = level;
  return shell;
}

void CPl000Shl0b::OnKillRequest() { ReleaseEffect(&mEffect); }

// Each level has its own attack row, 32 to 34, so level 2 needs a table of at least 35 rows. The
// checks come before the effect is attached, so a shell that fails them leaves none behind.
void CPl000Shl0b::Setup() {
  mStep[0] = 1;
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  const int row = kFirstRow + mLevel;
  if (mpBone == nullptr || !KernelAssert(table != nullptr && row < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  const FVECTOR bone{(*mpBone)[3][0], (*mpBone)[3][1], (*mpBone)[3][2], 1.0f};
  // mStart stays fixed as the point from which Fly measures the range, while mPos moves on.
  mStart = OffsetFromBone(mpBone, mYaw, kOffset);
  mPos = mStart;
  AimForward(MainPlayer(), mStart, mYaw, kAimDistance, true, true, bone, &mDirection);
  BuildYawMatrix(mYaw);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kFlyEffect, &mMatrix, EFFECT_LINK_WHOLE, true);
  mV = 1.0f;
  ArmPairCollision(kCollision, table + row, rows - row, kMask);
  mTimer = kLife;
}

void CPl000Shl0b::Fly() {
  // This must be read before the reference is cleared below, or the end of the effect would go
  // unnoticed. A shell that got no effect is not ended by this test and flies on until another
  // condition stops it.
  const bool effectEnded = !mEffect.IsEmpty() && mEffect.IsOver();
  if (mEffect.Get() == nullptr) mEffect.Clear();
  mTimer -= mSpeed;
  // Any one of these ends the flight: the effect is over, the life has run out, the level's range
  // is passed or an enemy is hit. Burst then runs in the same call, without a further move.
  if (effectEnded || mTimer < 0.0f || Vu0Distance(&mPos, &mStart) > kRange[mLevel] ||
      (ResultOf(kAttackEntry) & PL000_RESULT_ENEMY) != 0) {
    mStep[0] = 2;
    Burst();
    return;
  }
  if ((ResultOf(kContactEntry) & PL000_RESULT_CONTACT) != 0) {
    CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBurstEffect, &mMatrix);
    mStep[0] = 2;
    Burst();
    return;
  }
  Travel(&mV, kGrowth, kCap, mDirection, true);
  BuildYawMatrix(mYaw);
  mCollision.Update(0, mSpeed);
}

// The volumes stay registered but are no longer updated.
void CPl000Shl0b::Burst() {
  // The first call starts the burst and reuses mTimer for the wait; later calls only count down.
  // With an mSpeed of 1 the timer goes 3, 2, 1, 0, and the fourth later call requests the kill.
  if (mStep[1] == 0) {
    mStep[1] = 1;
    CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBurstEffect, &mMatrix);
    mTimer = kBurstWait;
    PlaySound(kBurstSound, kFightSoundSet, mPos);
    return;
  }
  mTimer -= mSpeed;
  if (mTimer < 0.0f) RequestKill();
}

// The step only moves forward, from setup to flight to burst, and Setup takes up a call of its
// own.
void CPl000Shl0b::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1:
      UpdateSpeed();
      Fly();
      break;
    case 2:
      UpdateSpeed();
      Burst();
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
