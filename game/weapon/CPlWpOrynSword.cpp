/*
 * Drives an extra sword that shows only in certain player states. Move decides whether it is
 * active, picks the hold, builds the hand-relative matrix and starts or ends the glow; PostMove
 * combines that matrix with the hand bone, and Draw uses the result. The trail and the glow are
 * both created on mWorld, the matrix PostMove writes.
 */
#include "game/weapon/CPlWpOrynSword.h"

#include "game/effect/CAfterImage.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CPlayer.h"
#include "game/effect/Efc.h"

namespace {

constexpr const char* kSource = "game/CPlWpOrynSword";
constexpr int kFileId = 2;

}  // namespace

CPlayerWeapon* CPlWpOrynSword::Create(CPlayer* player, int) {
  CPlWpOrynSword* weapon = PlWpCreateWork<CPlWpOrynSword>(player, kFileId);
  if (weapon == nullptr) return nullptr;
  Vu0UnitMatrix(&weapon->mLocal);
  Vu0UnitMatrix(&weapon->mWorld);
  bool built = weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones) &&
               weapon->SetupMainDraw(&weapon->mDraw, kSource, 87);
  if (built) {
    weapon->mDraw.AttachMotion(nullptr, weapon->mpBones);
    const auto* uv = static_cast<const char*>(weapon->FileItem(3));
    // The null test comes first, so a missing texture-scroll item never reaches Setup, and the
    // shadow is built only after both succeed.
    built = KernelAssert(uv != nullptr && weapon->mUV.Setup(weapon->mDraw.GetModel(), uv), "false", kSource, 95) &&
            weapon->SetupShadow(&weapon->mDraw, &weapon->mShadow, 2, kSource, 95);
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

// The stop is raised by effect number, not through the reference, so clearing the reference alone
// would not ask the glow to end.
void CPlWpOrynSword::EndGlow() {
  gEfcPubStop.Raise(kGlowEffect);
  mEffect.Clear();
}

void CPlWpOrynSword::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    if (!mpPlayer->IsSplitPlayer()) mTrail = CAfterImage::Create(24, &mWorld);
    mpHoldTable = PlWpGetHoldTable(PLWP_ORYN_SWORD);
    mMotionPlaying = 0;
    mStep[0] = 1;
    return;
  }
  const CPlayer* player = mpPlayer;
  // In form 1 with weapon form 2 and nothing pending, the sword is shown carried, but an attack
  // makes it inactive. Inactive frames request no draw.
  const bool active = player->mCurForm == 1 &&
                      (player->mWeaponForm == 0 || (player->mWeaponFormPending == 0 && player->mAction != eActAttack));
  if (!active) {
    EndGlow();
    return;
  }
  mHoldIndex = player->mWeaponForm == 0 ? HandState() : PLWP_HOLD_CARRIED;
  BuildHoldMatrix(&mLocal, mHoldIndex);
  if (mHoldIndex != PLWP_HOLD_CARRIED && MotionFlags() != 0) RenewTrail(mTrail);
  const uint8_t glow = CPlNewKesrin::GetSwordEffect(player);
  // Only 1 starts the glow and only 0 ends it; another value leaves it as it is. The IsEmpty test
  // prevents a second glow while one runs.
  if (glow == 1 && mEffect.IsEmpty()) {
    mEffect = EfcCreate(kGlowEffect, &mWorld, mpPlayer);
  } else if (glow == 0 && !mEffect.IsEmpty()) {
    EndGlow();
  }
  // The texture scrolls only on frames that request a draw, so it pauses while a room event
  // suppresses drawing.
  if (!RoomEventDrawSuppressed()) {
    RequestDraw();
    mUV.Update(mSpeed);
  }
}

void CPlWpOrynSword::PostMove() {
  if (mBoneA == 0) return;
  const FMATRIX* bone = PlayerBoneMatrix(0);
  if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
  mDraw.CalcMatrix(&mWorld);
}

void CPlWpOrynSword::Draw() {
  if (mBoneA == 0 || mHoldMode == -1) return;
  mDraw.Draw(&mWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
}

void CPlWpOrynSword::OnExit() {
  if (!mEffect.IsEmpty()) EndGlow();
  mDraw.Release();
  mUV.Release();
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  KillTrail(&mTrail);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

// Dropping a finished glow lets Move create a new one if the character still asks for it.
void CPlWpOrynSword::PreMove() {
  ForgetGone(&mTrail);
  mEffect.DropGone();
}

CBone* CPlWpOrynSword::GetBone(int index) { return index >= 0 && index < kBones ? mpBones[index] : nullptr; }
