/*
 * Moves a hand-held model through its hold poses and keeps a helper work, the string, whose effect
 * shows only while the model is drawn. Move picks the hold, builds the local matrix, advances or
 * starts the motion and multiplies by the player's bone into mWorld; PostMove then calculates the
 * skeleton from it and Draw uses the result. The two works talk through mShown: the guitar sets it
 * when it requests drawing, and the string reads and clears it in its own Move.
 */
#include "game/weapon/CPlWpGuitar.h"

#include "game/effect/CAfterImage.h"
#include "game/effect/CEfc.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"

namespace {

constexpr const char* kSource = "game/CPlWpGuitar";

// Hold indexes whose motion starts at a frame of its own.
struct StartFrame {
  uint8_t hold;
  float frame;
};
// With hold index 13, for example, the motion is started and then moved to frame 56; holds not
// listed keep the start SetMotionIndex gives them.
constexpr StartFrame kStartFrames[] = {{13, 56.0f}, {23, 51.0f}, {27, 21.0f}, {37, 61.0f},
                                       {38, 20.0f}, {42, 10.0f}, {46, 31.0f}, {49, 7.0f}};

const FMATRIX* BoneWorld(CBone* bone) { return bone != nullptr ? bone->mpWorld : nullptr; }

}  // namespace

// ---- The string ----

CString* CString::Create(const FMATRIX* matrix, CPlWpGuitar* guitar) {
  CString* string = CWork::Create<CString>(EFC_WORK_LIST, -1);
  if (string != nullptr) {
    string->mpMatrix = matrix;
    string->mGuitar = guitar;
  }
  return string;
}

void CString::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    CEffectBase* effect = CPlayerWeapon::SpawnEffect(3, 668, mpMatrix);
    if (effect != nullptr) effect->mEndFlag = 1;
    mEffect = effect;
    mStep[0] = 1;
    return;
  }
  CPlayerWeapon::ForgetGone(&mEffect);
  if (mGuitar.Get() == nullptr) {
    RequestKill();
    return;
  }
  // mShown is cleared after each use, so the guitar must set it again every frame or the effect is
  // hidden on the string's next Move.
  if (CEffectBase* effect = mEffect.GetLinked()) effect->mHide = mShown == 0 ? 1 : 0;
  mShown = 0;
}

void CString::OnKillRequest() { CPlayerWeapon::KillEffect(&mEffect); }

// ---- The guitar ----

CPlayerWeapon* CPlWpGuitar::Create(CPlayer* player, int id) {
  CPlWpGuitar* weapon = PlWpCreateWork<CPlWpGuitar>(player, id);
  if (weapon == nullptr) return nullptr;
  Vu0UnitMatrix(&weapon->mWorld);
  Vu0UnitMatrix(&weapon->mLocal);
  bool built = weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones) &&
               weapon->SetupMainDraw(&weapon->mDraw, kSource, 75);
  if (built) {
    uint32_t size = 0;
    const void* motion = weapon->FileItem(3, &size);
    weapon->mMotion = SMotionBank{motion, size};
    weapon->mDraw.AttachMotion(&weapon->mMotion, weapon->mpBones);
    built = weapon->SetupShadow(&weapon->mDraw, &weapon->mShadow, 4, kSource, 93);
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

void CPlWpGuitar::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    LoadEffectPack(2);
    mString = CString::Create(BoneWorld(mpBones[1]), this);
    if (!mpPlayer->IsSplitPlayer()) mTrail = CAfterImage::Create(3, BoneWorld(mpBones[3]));
    mpHoldTable = PlWpGetHoldTable(PLWP_GUITAR);
    mMotionPlaying = 0;
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) {
    KillEffect(&mEffect);
    return;
  }
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  // Hit stop freezes the hold matrix, motion and mWorld, while the draw request below still goes
  // out with the last pose.
  if (mpPlayer->mHitStop <= 0.0f) {
    BuildHoldMatrix(&mLocal, mHoldIndex);
    const bool paused = mpPlayer->mAction == eActAttack && mpPlayer->GetAttackId() == 88 && mpPlayer->mActStep == 3;
    if (mMotionPlaying != 0 && !paused) mDraw.AdvanceMotion(mSpeed);
    StartHoldMotion();
    mLastHandState = HandState();
    if (mHoldIndex != PLWP_HOLD_CARRIED) {
      const uint8_t flags = MotionFlags();
      if (flags & 0x80) RenewTrail(mTrail);
      if (flags & 0x40) {
        // One effect lasts as long as bit 0x40 is set: it is spawned only into an empty reference
        // and killed once the bit clears.
        if (mEffect.IsEmpty()) mEffect = SpawnEffect(2, 193, BoneWorld(mpBones[1]));
      } else {
        KillEffect(&mEffect);
      }
    }
    const FMATRIX* bone = PlayerBoneMatrix(0);
    if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
    // Bone 0 is reset after the motion has advanced, so the root adds no offset of its own to
    // mWorld when PostMove calculates the skeleton.
    Vu0UnitMatrix(&mpBones[0]->mLocal);
  }
  if (IsShown(mHoldIndex) && mpPlayer->mDrawMode != 0) {
    mDrawn = 1;
    if (CString* string = mString.GetLinked()) string->mShown = 1;
    RequestDraw();
  }
}

void CPlWpGuitar::StartHoldMotion() {
  if (mHoldMode == -1) {
    mMotionPlaying = 0;
    return;
  }
  const bool changed = HandStateChanged();
  if (mHoldMode == 0) {
    if (changed || mMotionPlaying != 0) mDraw.AttachMotion(&mMotion, mpBones);
    mMotionPlaying = 0;
    return;
  }
  // A motion hold starts its motion only when the hand state changes; restarting it each frame
  // would pin it to its first frames.
  if (!changed) return;
  mDraw.SetMotionIndex(0, mHoldMode, mMotionParam, 0, nullptr);
  for (const StartFrame& start : kStartFrames) {
    if (start.hold == mHoldIndex) mDraw.SetFrame(0, start.frame);
  }
  mMotionPlaying = 1;
}

void CPlWpGuitar::PostMove() { mDraw.CalcMatrix(&mWorld); }

void CPlWpGuitar::Draw() {
  if (mHoldMode == -1) return;
  mDraw.Draw(&mWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
}

void CPlWpGuitar::OnExit() {
  mDraw.Release();
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  KillTrail(&mTrail);
  KillEffect(&mEffect);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

void CPlWpGuitar::PreMove() {
  ForgetGone(&mTrail);
  ForgetGone(&mEffect);
  mString.DropGone();
}
