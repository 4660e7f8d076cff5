/*
 * Drives limb gear that needs no hold matrix: PostMove copies the player's bone matrices into the
 * model's bones, so the model takes the character's pose directly. Create builds bones, model and
 * UV data, the first Move sets up effects and trails and returns, and later Moves turn the hand
 * state into flags that renew trails and spawn the hit effect. PreMove forgets ended trails and
 * effects, and Draw decides visibility by character type and form, separately from the flags.
 */
#include "game/weapon/CPlWpFight.h"

#include "game/effect/CAfterImage.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/EffectSystem.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"

namespace {

constexpr const char* kSource = "game/CPlWpFight";

// The limbs: trail record, weapon bone of the trail, the flag bit, the hand state that spawns the
// hit effect and the player bone it spawns on.
struct Limb {
  int trail;
  int bone;
  uint8_t bit;
  uint8_t hitState;
  int playerBone;
};
// Row one reads: trail record 5 sits on weapon bone 2, bit 0x04 renews it, and hand state 3 spawns
// the hit effect on player bone 9.
constexpr Limb kLimbTable[CPlWpFight::kLimbs] = {
    {5, 2, 0x04, 3, 9}, {6, 7, 0x08, 5, 13}, {7, 3, 0x10, 7, 17}, {8, 8, 0x20, 9, 21}};

// (weapon bone, player bone) pairs.
constexpr int kBonePairs[10][2] = {{1, 8}, {2, 9}, {6, 12}, {7, 13}, {3, 16}, {4, 17}, {5, 18}, {8, 20}, {9, 21}, {10, 22}};

}  // namespace

CPlayerWeapon* CPlWpFight::Create(CPlayer* player, int id) {
  CPlWpFight* weapon = PlWpCreateWork<CPlWpFight>(player, id);
  if (weapon == nullptr) return nullptr;
  bool built = weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones) &&
               weapon->SetupMainDraw(&weapon->mDraw, kSource, 102);
  if (built) {
    weapon->mDraw.AttachMotion(nullptr, weapon->mpBones);
    const auto* uv = static_cast<const char*>(weapon->FileItem(2));
    built = KernelAssert(uv != nullptr && weapon->mUV.Setup(weapon->mDraw.GetModel(), uv), "false", kSource, 113);
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

void CPlWpFight::Move() {
  UpdateSpeed();
  const bool type3 = mpPlayer->GetCharType() == 3;
  if (mStep[0] == 0) {
    ResetHoldFlags();
    Vu0UnitMatrix(&mDrawMatrix);
    if (mpPlayer->GetCharType() == 0) {
      uint32_t size = 0;
      const SLoadOne* file = gLoadCtrl.GetLoadedOne(LD_KIND_WEAPON, 4);
      void* pack = file != nullptr ? file->GetChunk(3, &size) : nullptr;
      if (pack != nullptr) EffectSystemLoadPack(pack, size, EFFECT_LOAD_MODE_PLAYER);
    }
    // A split player gets no trails, so its mTrail references stay empty.
    if (!mpPlayer->IsSplitPlayer()) {
      for (int i = 0; i < kLimbs; ++i) mTrail[i] = CAfterImage::Create(kLimbTable[i].trail, mpBones[kLimbTable[i].bone]->mpWorld);
    }
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) return;
  const uint8_t hand = HandState();
  bool held;
  if (type3) {
    held = (mpPlayer->mWeaponForm == 1 && mpPlayer->mCurForm == 0) || (mpPlayer->mCurForm != 0 && mpPlayer->mReqForm == 2);
  } else {
    held = IsInHand();
  }
  const uint8_t flags = held ? hand : PLWP_HOLD_CARRIED;
  // Zero means no change, which works because the hit states in kLimbTable are all nonzero.
  const uint8_t changed = hand != mpPlayer->mPrevTrigger1Value ? hand : 0;
  mHoldIndex = flags;
  if (flags != PLWP_HOLD_CARRIED) {
    for (int i = 0; i < kLimbs; ++i) {
      const Limb& limb = kLimbTable[i];
      // An even hand state with a limb bit renews that trail on each frame it lasts, not just on
      // the change: 12 (0x08 + 0x04) feeds the first two limbs. An odd state such as 3 renews
      // none.
      if (changed % 2 == 0 && (flags & 1) == 0 && (flags & limb.bit) != 0) RenewTrail(mTrail[i]);
      if (changed == limb.hitState && flags != mLastFlags) {
        mEffect = SpawnEffect(3, 643, mpPlayer->GetBoneMatrix(limb.playerBone));
      }
    }
  }
  if (mpPlayer->mAction != eActAttack) KillEffect(&mEffect, true);
  mLastFlags = flags;
  mUV.Update(mSpeed);
  RequestDraw();
}

void CPlWpFight::PostMove() {
  // Weapon bone 0 is in no pair and is not written here. When either matrix is null, that bone
  // keeps its last one.
  for (const auto& [weaponBone, playerBone] : kBonePairs) {
    const FMATRIX* from = mpPlayer->GetBoneMatrix(playerBone);
    FMATRIX* to = mpBones[weaponBone]->mpWorld;
    if (from != nullptr && to != nullptr) Vu0CopyMatrix(to, from);
  }
  Vu0CopyMatrix(&mDrawMatrix, mpPlayer->GetWorldMatrix());
}

void CPlWpFight::Draw() {
  const int type = mpPlayer->GetCharType();
  const bool fistForm = mpPlayer->GetFormWeaponKind() == 4;
  bool shown = false;
  if (type == 0) shown = mpPlayer->mCurForm == 0 || fistForm;
  if (type == 3) shown = (mpPlayer->mWeaponForm == 1 && mpPlayer->mCurForm == 0) || fistForm;
  if (shown) mDraw.Draw(&mDrawMatrix);
}

void CPlWpFight::OnExit() {
  mDraw.Release();
  mUV.Release();
  for (TWorkRef<CAfterImage>& trail : mTrail) KillTrail(&trail);
  KillEffect(&mEffect);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

void CPlWpFight::PreMove() {
  for (TWorkRef<CAfterImage>& trail : mTrail) ForgetGone(&trail);
  ForgetGone(&mEffect);
}
