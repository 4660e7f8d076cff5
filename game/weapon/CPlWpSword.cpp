/*
 * Runs a two-bone sword that is either held or launched, with mSubState choosing the path. While
 * held, Move builds a hand-relative matrix and PostMove joins it to the hand bone; while launched,
 * PostMove copies the thrown pose instead. The blade variant shares this code, and mBlade switches
 * off the motion and effect package and selects another trail and hold rule.
 */
#include "game/weapon/CPlWpSword.h"

#include "game/effect/CAfterImage.h"
#include "game/chara/shell/CPl000Shl.h"
#include "game/player/CPlayer.h"

namespace {

constexpr int kSwordTrail = 0;
constexpr int kBladeTrail = 18;

}  // namespace

bool CPlWpSword::Setup(CPlWpSword* weapon, const char* source) {
  Vu0UnitMatrix(&weapon->mLocal);
  Vu0UnitMatrix(&weapon->mWorld);
  weapon->mThrownPose.Reset();
  if (!weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones)) return false;
  if (!weapon->SetupMainDraw(&weapon->mDraw, source, 71)) return false;
  // The blade skips the load, so the attach below receives its mMotion as constructed.
  if (!weapon->mBlade) {
    uint32_t size = 0;
    const void* motion = weapon->FileItem(4, &size);
    weapon->mMotion = SMotionBank{motion, size};
  }
  weapon->mDraw.AttachMotion(&weapon->mMotion, weapon->mpBones);
  return weapon->SetupShadow(&weapon->mDraw, &weapon->mShadow, weapon->mBlade ? 2 : 3, source, 89);
}

CPlayerWeapon* CPlWpSword::Create(CPlayer* player, int id) {
  CPlWpSword* weapon = PlWpCreateWork<CPlWpSword>(player, id);
  if (weapon != nullptr && !Setup(weapon, "game/CPlWpSword")) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

CPlayerWeapon* CPlWpSunderblade::Create(CPlayer* player, int id) {
  CPlWpSunderblade* weapon = PlWpCreateWork<CPlWpSunderblade>(player, id);
  if (weapon != nullptr && !Setup(weapon, "game/CPlWpSunderblade")) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

void CPlWpSword::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    if (!mBlade) LoadEffectPack(2);
    if (!mpPlayer->IsSplitPlayer()) mTrail = CAfterImage::Create(mBlade ? kBladeTrail : kSwordTrail, &mWorld);
    mpHoldTable = PlWpGetHoldTable(mBlade ? PLWP_SUNDERBLADE : PLWP_SWORD);
    mMotionPlaying = 0;
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) return;
  if (mSubState == 0) {
    MoveHeld();
  } else {
    mHoldIndex = PLWP_HOLD_CARRIED;
    // The sword stays launched until the player's weapon state becomes 0 or 3. Until then mode -1
    // makes Draw return at once. MoveHeld first runs again on the following Move.
    const int32_t state = mpPlayer->GetWeaponState(mWeaponId);
    if (state == 0 || state == 3) {
      mSubState = 0;
    } else {
      mHoldMode = -1;
    }
  }
  mLastHandState = HandState();
  if (mBlade && mpPlayer->mCurForm != 0 && mpPlayer->mCostumeSpecial != 0) return;
  if (IsShown(mHoldIndex)) RequestDraw();
}

void CPlWpSword::MoveHeld() {
  if (mBlade) {
    mHoldIndex = mpPlayer->mWeaponForm == 2 ? HandState() : PLWP_HOLD_CARRIED;
  } else {
    mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  }
  // Hit stop freezes the matrix, motion and trail, though the hold index has already been
  // refreshed.
  if (mpPlayer->mHitStop > 0.0f) return;
  BuildHoldMatrix(&mLocal, mHoldIndex);
  if (!mBlade) {
    // Advancing comes before the mode checks, so a motion started below takes its first step on
    // the next Move.
    if (mMotionPlaying != 0) mDraw.AdvanceMotion(mSpeed);
    if (mHoldMode == 0) {
      // Mode 0 attaches the bank again to drop a playing motion. Mode 1 starts motion 0 only when
      // the hand state changes, so holding it does not restart the motion each frame.
      if (HandStateChanged() || mMotionPlaying != 0) mDraw.AttachMotion(&mMotion, mpBones);
      mMotionPlaying = 0;
    } else if (mHoldMode == 1 && HandStateChanged()) {
      mDraw.SetMotionIndex(0, 0, 0, 0, nullptr);
      mMotionPlaying = 1;
    }
  }
  if (mHoldIndex != PLWP_HOLD_CARRIED && MotionFlags() != 0) RenewTrail(mTrail);
}

void CPlWpSword::PostMove() {
  if (mSubState == 0) {
    const FMATRIX* bone = PlayerBoneMatrix(0);
    if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
    mDraw.CalcMatrix(&mWorld);
  } else {
    // The hand bone is ignored here, so the sword follows the pose written by the shell.
    mThrownPose.CalcMatrix(0);
    Vu0CopyMatrix(&mWorld, mThrownPose.GetMatrix());
  }
}

void CPlWpSword::Draw() {
  if (mHoldMode == -1) return;
  mDraw.Draw(&mWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
}

void CPlWpSword::OnExit() {
  mDraw.Release();
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  KillTrail(&mTrail);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

void CPlWpSword::PreMove() { ForgetGone(&mTrail); }

CBone* CPlWpSword::GetBone(int index) { return index >= 0 && index < kBones ? mpBones[index] : nullptr; }

// Switches Move and PostMove to the launched path and hands the shell the sword's current world
// matrix as its start.
bool CPlWpSword::Launch(int, int16_t yaw, const FVECTOR*) {
  mSubState = 1;
  mLaunchCounter = 0.0f;
  return CPl000Shl03::Create(mpPlayer, &mWorld, yaw) != nullptr;
}

// Creates no shell here; only the switch to the launched path takes place.
bool CPlWpSunderblade::Launch(int, int16_t, const FVECTOR*) {
  mSubState = 1;
  mLaunchCounter = 0.0f;
  return true;
}
