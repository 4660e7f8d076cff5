/*
 * Places a sword and its scabbard, with a cloth strap hanging from the scabbard, on separate
 * player bones. Setup builds the shared parts for both classes; Move chooses the local matrices
 * and the motion, and PostMove turns them into world matrices, sword first, with PlaceScabbard
 * also carrying the strap's chains along. The second class selects the two holds from separate
 * hand bytes, drives some sword motions from a table and lets the strap settle before its first
 * drawing, so its mStep runs 0, 1, 2 over the first Moves.
 */
#include "game/weapon/CPlWpKesrinSword.h"

#include <algorithm>
#include <iterator>

#include "game/core/CEventMissionLight.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"

namespace {

constexpr int kSettleSteps = 40;
// Serves both as the offset added to hold indexes while transformed and as the amount taken off
// bone numbers above 49 in PostMove.
constexpr int kTransformedHolds = 50;

}  // namespace

// ---- The first rival sword ----

CPlayerWeapon* CPlWpKesrinSword::Create(CPlayer* player, int id) {
  static constexpr int kLines[3] = {81, 93, 107};
  CPlWpKesrinSword* weapon = PlWpCreateWork<CPlWpKesrinSword>(player, id);
  if (weapon != nullptr && !weapon->Setup("game/CPlWpKesrimSword", kLines)) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

bool CPlWpKesrinSword::Setup(const char* source, const int lines[3]) {
  for (FMATRIX* m : {&mSwordLocal, &mSwordWorld, &mScabbardLocal, &mScabbardWorld, &mStrapBase, &mPublished}) {
    Vu0UnitMatrix(m);
  }
  if (!AllocBones(mpBones, mBoneFrames, kBones)) return false;
  if (!SetupMainDraw(&mSword, source, lines[0]) || !SetupDraw(&mScabbard, 4, 3, source, lines[1])) return false;
  mpDrawList[1] = &mScabbard;
  uint32_t size = 0;
  const void* motion = FileItem(8, &size);
  mMotion = SMotionBank{motion, size};
  mSword.AttachMotion(&mMotion, mpBones);
  mScabbard.AttachMotion(nullptr, StrapBones());
  // The strap's chains: at most ten.
  const auto* cloth = static_cast<const char*>(FileItem(5));
  const int count = cloth != nullptr ? CCnsChain::GetClothNum(cloth) : 0;
  // An oversized count is reported but does not fail the setup: 12 chains would be cut to 10 by
  // the clamp. Without cloth data the count is 0 and the chain loops do nothing.
  KernelAssert(count <= kChains, "false", source, lines[2]);
  mChainNum = std::clamp(count, 0, kChains);
  for (int i = 0; i < mChainNum; ++i) {
    mChain[i].Init();
    mChain[i].LoadParam(StrapBones(), kStrapBones, cloth, i);
  }
  return true;
}

void CPlWpKesrinSword::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    LoadEffectPack(7);
    mpHoldTable = PlWpGetHoldTable(PLWP_KESRIN_SWORD);
    mMotionPlaying = 0;
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) return;
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  BuildHoldMatrix2(&mSwordLocal, &mScabbardLocal, mHoldIndex);
  if (mMotionPlaying != 0) mSword.AdvanceMotion(mSpeed);
  const bool changed = HandStateChanged();
  switch (mHoldMode) {
    case 6:
    case 7:
    case 8:
    case 22:
    case 51:
      if (changed) {
        // Motions are numbered one below the mode, so mode 51 plays motion 50.
        mSword.SetMotionIndex(0, mHoldMode - 1, 0, 0, nullptr);
        mMotionPlaying = 1;
      }
      break;
    // Mode -1 leaves the motion and mMotionPlaying untouched, so a running motion goes on
    // advancing.
    case -1: break;
    default:
      if (changed || mMotionPlaying != 0) {
        mSword.AttachMotion(&mMotion, mpBones);
        mMotionPlaying = 0;
      }
      break;
  }
  mLastHandState = HandState();
  RequestDraw();
}

void CPlWpKesrinSword::PlaceScabbard(const FMATRIX* parent) {
  const FMATRIX* strap = StrapRoot();
  // The chains are rebased before CalcMatrix moves the strap root, using mStrapBase, the root as
  // the last call left it. The copy at the end prepares the next call, so these steps can't be
  // swapped.
  if (strap != nullptr) {
    for (int i = 0; i < mChainNum; ++i) mChain[i].RebaseBones(&mScabbard, strap, &mStrapBase);
  }
  if (parent != nullptr) Vu0MulMatrix(&mScabbardWorld, parent, &mScabbardLocal);
  mScabbard.CalcMatrix(&mScabbardWorld);
  if (strap != nullptr) Vu0CopyMatrix(&mStrapBase, strap);
}

void CPlWpKesrinSword::PostMove() {
  if (mBoneA != 0) {
    const FMATRIX* bone = PlayerBoneMatrix(0);
    if (bone != nullptr) Vu0MulMatrix(&mSwordWorld, bone, &mSwordLocal);
    mSword.CalcMatrix(&mSwordWorld);
  }
  if (mBoneB != 0) PlaceScabbard(PlayerBoneMatrix(1));
}

void CPlWpKesrinSword::Draw() {
  if (mBoneA != 0) mSword.Draw(&mSwordWorld);
  if (mBoneB != 0) mScabbard.Draw(&mScabbardWorld);
}

void CPlWpKesrinSword::OnExit() {
  mSword.Release();
  mScabbard.Release();
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

CBone* CPlWpKesrinSword::GetBone(int index) {
  return index >= 0 && index < kSwordBones ? mpBones[index] : nullptr;
}

// ---- The second rival sword ----

bool CPlWpNewKesrinSword::StartsTable(int holdByte) {
  // Hand bytes that start a table; they are compared without the transformed offset.
  static constexpr int kTables[] = {5, 7, 10, 11, 12, 16, 22, 35};
  return std::find(std::begin(kTables), std::end(kTables), holdByte) != std::end(kTables);
}

CPlayerWeapon* CPlWpNewKesrinSword::Create(CPlayer* player, int id) {
  constexpr const char* kSource = "game/CPlWpNewKesrinSword";
  static constexpr int kLines[3] = {82, 94, 109};
  CPlWpNewKesrinSword* weapon = PlWpCreateWork<CPlWpNewKesrinSword>(player, id);
  if (weapon == nullptr) return nullptr;
  bool built = weapon->Setup(kSource, kLines) &&
               weapon->SetupShadow(&weapon->mSword, &weapon->mSwordShadow, 2, kSource, kLines[0]);
  if (built) {
    const uint8_t swordShadow = weapon->mShadowOn;
    built = weapon->SetupShadow(&weapon->mScabbard, &weapon->mScabbardShadow, 6, kSource, kLines[1]);
    // mShadowOn is one flag for two shadows, so it stays set only if it was set after both calls;
    // 1 then 0 gives 0, and Draw shows neither.
    weapon->mShadowOn &= swordShadow;
  }
  if (built) {
    uint32_t size = 0;
    const void* table = weapon->FileItem(9, &size);
    weapon->mTableModels[0] = weapon->mSword.GetModel();
    if (table != nullptr) {
      weapon->mTable.Init(table, size, 0, 0, &weapon->mMotion, 1, &weapon->mSword, weapon->mTableModels, 1, &weapon->mSpeed, nullptr);
    }
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

void CPlWpNewKesrinSword::SetPartFlag(int index, int value) {
  if (index >= 0 && index < 2) mPartFlag[index] = static_cast<uint8_t>(value);
}

void CPlWpNewKesrinSword::Move() {
  UpdateSpeed();
  mSpeed *= mpPlayer->mMotionSpeedFactor;
  const CPlayer* player = mpPlayer;
  const bool specialForm = player->mCurForm == 1 && player->mTransformKind == 6;
  // While transformed, hand byte 5 picks hold 55; otherwise hold 5.
  const int extra = player->mTransformedFlag != 0 ? kTransformedHolds : 0;
  const uint8_t swordByte = HandState();
  const uint8_t scabbardByte = player->mTrigger0;
  if (mStep[0] == 0) {
    ResetHoldFlags();
    LoadEffectPack(7);
    mpHoldTable = PlWpGetHoldTable(PLWP_NEWKESRIN_SWORD);
    mPartFlag[0] = mPartFlag[1] = 0;
    if (!specialForm) {
      BuildHoldMatrixHalf(&mSwordLocal, swordByte + extra, 0);
      BuildHoldMatrixHalf(&mScabbardLocal, scabbardByte + extra, 1);
    }
    mMotionPlaying = 0;
    mStep[0] = 1;
    return;
  }
  if (mStep[0] == 1) {
    // The strap hangs at rest before it is first drawn.
    const FMATRIX* strap = StrapRoot();
    if (strap != nullptr) {
      for (int i = 0; i < mChainNum; ++i) mChain[i].ResetPose(&mScabbard, strap, nullptr, 0);
    }
    // Repeated calculation from the reset pose lets the chains come to rest in a single Move, with
    // no draw requested yet.
    for (int i = 0; i < kSettleSteps; ++i) mScabbard.CalcMatrix(&mScabbardWorld);
    mSettleSteps = kSettleSteps;
    mStep[0] = 2;
    return;
  }
  if (!IsEquipped()) return;
  if (player->mCurForm == 2 || player->mWeaponForm == 1 || specialForm || player->mHitStop > 0.0f) return;
  BuildHoldMatrixHalf(&mScabbardLocal, scabbardByte + extra, 1);
  BuildHoldMatrixHalf(&mSwordLocal, swordByte + extra, 0);
  // Move writes mSwordHold only when it gets this far, so a change made during the early returns
  // above is still seen here afterwards, when mPrevTrigger1Value may already match.
  const bool swordChanged = swordByte != player->mPrevTrigger1Value || swordByte != mSwordHold;
  if (!swordChanged) {
    if (mHoldMode != -1) {
      mTable.Update();
      // Resets the root after the table update, so the sword stays on the player's bone.
      Vu0UnitMatrix(&mpBones[0]->mLocal);
    }
  } else if (StartsTable(swordByte)) {
    mTable.SetTable(0, swordByte);
  } else {
    mSword.AttachMotion(&mMotion, mpBones);
  }
  mSwordHold = swordByte;
  if (mPartFlag[0] != 0) {
    mSword.HidePart(2);
  } else {
    mSword.ShowPart(2);
  }
  if (player->mTransformedFlag != 0) {
    mScabbard.HidePart(0);
  } else {
    mScabbard.ShowPart(0);
  }
  if (!RoomEventDrawSuppressed()) RequestDraw();
}

void CPlWpNewKesrinSword::PostMove() {
  // Bone numbers above 49 are bones of the current form's (transformed) skeleton.
  const auto boneOf = [this](int part) -> const FMATRIX* {
    const int bone = part == 0 ? mBoneA : mBoneB;
    // Bone 52, for example, becomes bone 2 and is read from GetBoneMatrix directly.
    if (bone > 49) return mpPlayer->GetBoneMatrix(bone - kTransformedHolds);
    return PlayerBoneMatrix(part);
  };
  if (mBoneA != 0) {
    const FMATRIX* bone = boneOf(0);
    if (bone != nullptr) Vu0MulMatrix(&mSwordWorld, bone, &mSwordLocal);
    mSword.CalcMatrix(&mSwordWorld);
  }
  // Above 49 the scabbard hangs on the sword's bone 1 and not on a player bone, so the sword must
  // be calculated first.
  if (mBoneB != 0) PlaceScabbard(mBoneB > 49 ? mpBones[1]->mpWorld : boneOf(1));
}

void CPlWpNewKesrinSword::Draw() {
  mSword.Draw(&mSwordWorld);
  mScabbard.Draw(&mScabbardWorld);
  if (mShadowOn != 0 && CastsShadow()) {
    mSwordShadow.Draw();
    mScabbardShadow.Draw();
  }
}

void CPlWpNewKesrinSword::OnExit() {
  // The base class knows nothing of the shadows, so they are released here before it releases the
  // draw objects they were set up from.
  if (mShadowOn != 0) {
    mSwordShadow.Release();
    mScabbardShadow.Release();
  }
  mShadowOn = 0;
  CPlWpKesrinSword::OnExit();
}
