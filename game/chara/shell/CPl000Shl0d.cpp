// The waves of a burst.
#include "game/chara/shell/CPl000Shl0d.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl0d";
constexpr FVECTOR kOffset{0.0f, 50.0f, 50.0f, 1.0f};
constexpr float kAimDistance = 1000.0f;
constexpr float kStart = 0.3f;
constexpr float kGrowth = 0.3f;
constexpr float kCap = 15.0f;
constexpr float kLife = 360.0f;
constexpr int kRow = 50;
constexpr uint32_t kMask = 0x30F3F;
constexpr int kFlyEffect = 625;
constexpr int kEndEffect = 441;

enum : int { kContactEntry = 0, kAttackEntry = 1 };

// Entry 0 is the contact sphere of radius 10 and entry 1 the attack sphere of radius 90, both
// centred on the wave.
const SPl000PairCollision kCollision = Pl000SpherePair(0.0f, 10.0f, 90.0f);

}  // namespace

void CPl000Shl0d::CreateBurst(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t level) {
  if (!KernelAssert(level <= 2, "false", kSource, __LINE__)) level = 2;
  // Level 2 makes three separate shells with delays of 0, 7 and 14, each running on its own from
  // here.
  for (int i = 0; i <= level; ++i) Create(player, bone, yaw, level, PL000_SHL0D_WAVE_GAP * static_cast<float>(i));
}

CPl000Shl0d* CPl000Shl0d::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t level, float delay) {
  CPl000Shl0d* shell = CreateShell<CPl000Shl0d>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  shell->mLevel = level;
  shell->mDelay = delay;
  return shell;
}

void CPl000Shl0d::OnKillRequest() { ReleaseEffect(&mEffect); }

void CPl000Shl0d::Setup() {
  mStep[0] = 1;
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  KernelAssert(mLevel <= 2, "false", kSource, __LINE__);
  if (mpBone == nullptr || !KernelAssert(table != nullptr && kRow < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The bone is read when the delay has run out, not at creation, so a delayed wave starts from
  // where the bone is by then and the matrix must still exist.
  mStart = OffsetFromBone(mpBone, mYaw, kOffset);
  mPos = mStart;
  AimForward(MainPlayer(), mStart, mYaw, kAimDistance, true, true, mStart, &mDirection);
  BuildYawMatrix(mYaw);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kFlyEffect, &mMatrix, EFFECT_LINK_WHOLE, true);
  mV = kStart;
  ArmPairCollision(kCollision, table + kRow, rows - kRow, kMask);
  mLife = kLife;
  mRehitTimer = PL000_SHL0D_REHIT;
}

void CPl000Shl0d::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0:
      // The wave waits for its turn in the burst.
      if (mDelay > 0.0f) {
        // The delay is paid in mSpeed, so the speed has to be refreshed while waiting too.
        UpdateSpeed();
        mDelay -= mSpeed;
        break;
      }
      Setup();
      break;
    case 1: {
      UpdateSpeed();
      // Tested before the reference is cleared below, because an emptied reference no longer
      // counts as ended.
      const bool effectEnded = !mEffect.IsEmpty() && mEffect.IsOver();
      if (mEffect.Get() == nullptr) mEffect.Clear();
      if (effectEnded) {
        RequestKill();
        break;
      }
      mLife -= mSpeed;
      // Only the small contact sphere ends the wave. A hit by the attack sphere alone lets it fly
      // on.
      if (mLife < 0.0f || (ResultOf(kContactEntry) & PL000_RESULT_CONTACT) != 0) {
        CEffectBase::CreateStd(EFFECT_KIND_VALUE, kEndEffect, &mMatrix);
        RequestKill();
        break;
      }
      // At mSpeed 1 the first call raises mV from 0.3 to 0.6 and moves the wave 0.36; at the cap
      // of 15 it moves 225 a frame.
      Travel(&mV, kGrowth, kCap, mDirection, true);
      mRehitTimer -= mSpeed;
      if (mRehitTimer <= 0.0f) {  // runs out at 0: a new attack every period
        mRehitTimer = PL000_SHL0D_REHIT;
        RenewAttackNo(kAttackEntry);
      }
      // Built after the move and before the collision update, since the effect and both volumes
      // follow mMatrix.
      BuildYawMatrix(mYaw);
      mCollision.Update(0, mSpeed);
      break;
    }
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
