// The forward ground wave.
#include "game/chara/shell/CPl000Shl0a.h"

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl0a";
constexpr FVECTOR kOffset{0.0f, 0.0f, 50.0f, 1.0f};
constexpr float kAimDistance = 600.0f;
constexpr float kStart = 0.4f;
constexpr float kGrowth = 0.4f;
constexpr float kCap = 60.0f;
constexpr float kLife = 100.0f;
constexpr int kRow = 29;
constexpr uint32_t kMask = 0x30F3F;

enum : int { kContactEntry = 0, kAttackEntry = 1 };

const SPl000PairCollision kCollision = Pl000SpherePair(110.0f, 10.0f, 90.0f);

}  // namespace

// Only the pointer to the bone is kept. Setup reads it on the first Move, so the matrix must still
// exist then.
CPl000Shl0a* CPl000Shl0a::Create(CPlayer* player, const FMATRIX* bone, int16_t yaw) {
  CPl000Shl0a* shell = CreateShell<CPl000Shl0a>(player);
  if (shell == nullptr) return nullptr;
  shell->mpBone = bone;
  shell->mYaw = yaw;
  return shell;
}

void CPl000Shl0a::OnKillRequest() { ReleaseEffectSlots(mEffects, PL000_SHL0A_EFFECTS, true); }

void CPl000Shl0a::Setup() {
  mStep[0] = 1;
  BuildYawMatrix(mYaw);
  const int numbers[PL000_SHL0A_EFFECTS] = {602, 318, 30, 31, 34};
  for (int i = 0; i < PL000_SHL0A_EFFECTS; ++i) {
    const int kind = i == 0 ? EFFECT_KIND_VALUE : EFFECT_KIND_GENERATOR;
    // The first effect is of the value kind and the others are generators. A slot is marked for
    // release only if its effect was really attached.
    mEffects[i].effect = AttachEffect(kind, numbers[i], &mMatrix, EFFECT_LINK_WHOLE, i == 0);
    mEffects[i].release = mEffects[i].effect.Get() != nullptr ? 1 : 0;
  }
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (mpBone == nullptr || !PlaceOnGround(mpBone, mYaw, kOffset, kAimDistance, true, &mDirection) ||
      !KernelAssert(table != nullptr && kRow < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // Built once for the effects and again here, because PlaceOnGround has run in between.
  BuildYawMatrix(mYaw);
  mV = kStart;
  // The table is passed from row 29 on and the count shrinks with it: of 40 rows, 11 remain, and
  // the attack row becomes row 0.
  ArmPairCollision(kCollision, table + kRow, rows - kRow, kMask);
  mLife = kLife;
  mRehitTimer = 0.0f;
}

void CPl000Shl0a::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0: Setup(); break;
    case 1:
      UpdateSpeed();
      CleanEffectSlots(mEffects, PL000_SHL0A_EFFECTS);
      mLife -= mSpeed;
      if (mLife < 0.0f || (ResultOf(kContactEntry) & PL000_RESULT_CONTACT) != 0) {
        RequestKill();
        break;
      }
      // mV is passed by address so that the speed carries over from frame to frame.
      Travel(&mV, kGrowth, kCap, mDirection, false);
      mRehitTimer -= mSpeed;
      // The timer starts at 0, so with an mSpeed of 1 the attack number is renewed on the first
      // travelling frame, then on the 7th and the 13th.
      if (mRehitTimer <= 0.0f) {  // runs out at 0: a new attack every period
        mRehitTimer = PL000_SHL0A_REHIT;
        RenewAttackNo(kAttackEntry);
      }
      // The floor correction comes after the travel and before the matrix, so that the effects and
      // volumes get the corrected position.
      KeepStoredFloor();
      BuildYawMatrix(mYaw);
      mCollision.Update(0, mSpeed);
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}
