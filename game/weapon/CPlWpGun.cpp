/*
 * Places guns on the player's bones and plays the small movements of shooting: pistol slides,
 * model motions, shell cases, a flash on drawing and the launcher's rocket. A gun's Move spends
 * its first call on setup, then picks a hold index, builds local matrices from it and requests
 * drawing; PostMove multiplies them by the player's bones. The one-model guns share creation,
 * first frame, placement, drawing and release through CPlWpOneGun and differ mainly in how the
 * hold mode drives their motion.
 */
#include "game/weapon/CPlWpGun.h"

#include <numbers>

#include "game/effect/CEfc.h"
#include "game/effect/CEfcCartridge.h"
#include "game/chara/shell/CPl000Shl.h"
#include "game/player/CPlayer.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr uint32_t kSlideOffset = 256;
constexpr float kSlideTravel = 8.0f;
constexpr float kRecoilFrames = 2.0f;
constexpr float kFlashSpeed = 0.1f;
constexpr float kPi = std::numbers::pi_v<float>;

bool IsCostumeWithoutHolster(int costume) { return costume == 3 || costume == 4 || costume == 5 || costume == 7; }
bool IsCostumeWithOwnBones(int costume) { return costume == 1 || costume == 4 || costume == 5 || costume == 7; }

}  // namespace

// ---- The twin pistols ----

CPlayerWeapon* CPlWpGun::Create(CPlayer* player, int id) {
  constexpr const char* kSource = "game/CPlWpGun";
  CPlWpGun* gun = PlWpCreateWork<CPlWpGun>(player, id);
  if (gun == nullptr) return nullptr;
  for (FMATRIX* m : {&gun->mLocal[0], &gun->mLocal[1], &gun->mWorld[0], &gun->mWorld[1]}) Vu0UnitMatrix(m);
  bool built = gun->SetupMainDraw(&gun->mDraw[0], kSource, 64) && gun->SetupDraw(&gun->mDraw[1], 2, 0, kSource, 76);
  if (built) {
    gun->mpDrawList[1] = &gun->mDraw[1];
    built = gun->SetupShadow(&gun->mDraw[0], &gun->mShadow[0], 4, kSource, 89) &&
            gun->SetupShadow(&gun->mDraw[1], &gun->mShadow[1], 5, kSource, 97);
  }
  if (!built) {
    gun->Kill();
    return nullptr;
  }
  return gun;
}

float CPlWpGun::GetSlide(int pistol) const { return mpSlide[pistol] != nullptr ? ReadF32LE(mpSlide[pistol]) : 0.0f; }

void CPlWpGun::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    LoadEffectPack(3);
    mpHoldTable = PlWpGetHoldTable(PLWP_GUN);
    mMotionPlaying = 0;
    for (int pistol = 0; pistol < 2; ++pistol) {
      uint32_t size = 0;
      auto* model = static_cast<uint8_t*>(FileItem(1 + pistol, &size));
      // The float takes four bytes at offset 256, so a model shorter than 260 bytes gives null.
      // The slide is then skipped on writing and reads as 0.
      mpSlide[pistol] = model != nullptr && size >= kSlideOffset + 4 ? model + kSlideOffset : nullptr;
      KernelAssert(mpSlide[pistol] != nullptr, "pistol model holds its slide", "game/CPlWpGun", __LINE__);
      mSlideRest[pistol] = GetSlide(pistol);
      mRecoil[pistol] = 0.0f;
    }
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) return;
  int hold = CalcHoldIndex();
  const bool holstered = hold == 0 || hold == 1;
  // Returning here leaves out RequestDraw, so holstered pistols are not requested for drawing in
  // these costumes or while transformed.
  if (holstered && (mpPlayer->mTransformedFlag != 0 || IsCostumeWithoutHolster(mpPlayer->mCostume))) return;
  if (holstered && mpPlayer->mCostume == 1) hold = 50;
  mHoldIndex = static_cast<uint8_t>(hold);
  BuildHoldMatrix2(&mLocal[0], &mLocal[1], hold);
  // Pistol B's slide moves back, pistol A's forward.
  static constexpr int kOrder[2] = {1, 0};
  for (int pistol : kOrder) {
    const float travel = pistol == 0 ? kSlideTravel : -kSlideTravel;
    // Each frame starts from the rest value, so the travel never adds up. With mRecoil 2 and speed
    // 1, pistol A sits at rest + 8 for two Moves (2, then 1 left) and is back at rest on the
    // third.
    float value = mSlideRest[pistol];
    if (mRecoil[pistol] > 0.0f) {
      value += travel;
      mRecoil[pistol] -= mSpeed;
    } else {
      mRecoil[pistol] = 0.0f;
    }
    if (mpSlide[pistol] != nullptr) WriteF32LE(mpSlide[pistol], value);
  }
  RequestDraw();
}

void CPlWpGun::PostMove() {
  const bool ownBones = mpPlayer->mCurForm == 0 && !IsCostumeWithOwnBones(mpPlayer->mCostume);
  for (int part = 0; part < 2; ++part) {
    // A part whose mAltBone value is set is placed only in form 0 and outside the costumes 1, 4, 5
    // and 7; otherwise mWorld keeps its last value.
    if ((part == 0 ? mAltBoneA : mAltBoneB) != 0 && !ownBones) continue;
    const FMATRIX* bone = PlayerBoneMatrix(part);
    if (bone != nullptr) Vu0MulMatrix(&mWorld[part], bone, &mLocal[part]);
  }
}

void CPlWpGun::Draw() {
  for (int part = 0; part < 2; ++part) {
    if ((part == 0 ? mBoneA : mBoneB) == 0) continue;
    mDraw[part].Draw(&mWorld[part]);
    if (mShadowOn != 0 && CastsShadow()) mShadow[part].Draw();
  }
}

void CPlWpGun::OnExit() {
  for (int part = 0; part < 2; ++part) {
    mDraw[part].Release();
    if (mShadowOn != 0) mShadow[part].Release();
  }
  mShadowOn = 0;
}

bool CPlWpGun::Launch(int hand, int16_t, const FVECTOR*) {
  // Only the slide timer is started; Move plays it out. The timer is set, not added to, so a shot
  // during recoil restarts the two frames.
  mRecoil[hand != 0 ? 0 : 1] = kRecoilFrames;
  return true;
}

// ---- What the one-model guns share ----

template <class T>
CPlayerWeapon* CPlWpOneGun::CreateGun(CPlayer* player, int id, int bones, int motionItem, int shadowItem,
                                      const char* source, int modelLine, int shadowLine) {
  T* gun = PlWpCreateWork<T>(player, id);
  if (gun != nullptr && !gun->SetupGun(bones, motionItem, shadowItem, source, modelLine, shadowLine)) {
    gun->Kill();
    return nullptr;
  }
  return gun;
}

bool CPlWpOneGun::SetupGun(int bones, int motionItem, int shadowItem, const char* source, int modelLine,
                           int shadowLine) {
  Vu0UnitMatrix(&mLocal);
  Vu0UnitMatrix(&mWorld);
  if (!AllocBones(mpBones, mBoneFrames, bones)) return false;
  // Set only after the bones exist, since OnExit passes it to ReleaseBones; if AllocBones fails it
  // stays 0.
  mBoneNum = bones;
  if (!SetupMainDraw(&mDraw, source, modelLine)) return false;
  if (motionItem >= 0) {
    uint32_t size = 0;
    const void* motion = FileItem(motionItem, &size);
    mMotion = SMotionBank{motion, size};
  }
  if (bones > 0) mDraw.AttachMotion(&mMotion, mpBones);
  return SetupShadow(&mDraw, &mShadow, shadowItem, source, shadowLine);
}

bool CPlWpOneGun::FirstFrame(int weaponClass, int effectItem) {
  if (mStep[0] != 0) return false;
  ResetHoldFlags();
  LoadEffectPack(effectItem);
  mpHoldTable = PlWpGetHoldTable(weaponClass);
  mMotionPlaying = 0;
  mStep[0] = 1;
  return true;
}

void CPlWpOneGun::DrawFlash() {
  // mPrevHoldIndex is compared before being replaced, so the flash fires once each time the gun
  // leaves the carried pose. Callers must have set mHoldIndex for the frame.
  if (mPrevHoldIndex == PLWP_HOLD_CARRIED && mHoldIndex != PLWP_HOLD_CARRIED) SetColorEffect(8, kFlashSpeed);
  mPrevHoldIndex = mHoldIndex;
}

void CPlWpOneGun::PostMove() {
  const FMATRIX* bone = PlayerBoneMatrix(0);
  if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
  if (mBoneNum > 0) mDraw.CalcMatrix(&mWorld);
}

void CPlWpOneGun::Draw() {
  if (mHoldMode == -1) return;
  mDraw.Draw(&mWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
}

void CPlWpOneGun::OnExit() {
  mDraw.Release();
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  ReleaseBones(mpBones, mBoneFrames, mBoneNum);
  mBoneNum = 0;
}

// ---- The shotgun ----

CPlayerWeapon* CPlWpShotGun::Create(CPlayer* player, int id) {
  return CreateGun<CPlWpShotGun>(player, id, 3, 3, 4, "game/CPlWpShotGun", 69, 86);
}

void CPlWpShotGun::Move() {
  UpdateSpeed();
  if (FirstFrame(PLWP_SHOTGUN, 2)) return;
  if (!IsEquipped()) return;
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  // Hit stop leaves before DrawFlash, so mPrevHoldIndex stays old and a flash that falls due
  // meanwhile waits until the stop ends.
  if (mpPlayer->mHitStop > 0.0f) return;
  BuildHoldMatrix(&mLocal, mHoldIndex);
  DrawFlash();
  if (mMotionPlaying != 0) {
    mDraw.AdvanceMotion(mSpeed);
    if (mpPlayer->IsMainPlayer() && mEjected == 0) {
      // Frame at which a motion ejects its shells; modes without one get 9999 to keep the test
      // from passing. mEjected allows one pair per motion start: in mode 1 both cases appear on
      // the first Move at or past frame 35.
      const float threshold = mHoldMode == 1 ? 35.0f : mHoldMode == 5 ? 65.0f : mHoldMode == 6 ? 11.0f : 9999.0f;
      if (mDraw.GetFrame(0) >= threshold) {
        for (int i = 0; i < 2; ++i) CEfcCartridge::Create(2, mpBones[2]->mpWorld);
        mEjected = 1;
      }
    }
  }
  const bool changed = HandState() != mpPlayer->mPrevTrigger1Value;
  if (mHoldMode >= 1 && mHoldMode <= 6) {
    if (changed) {
      // Modes count from 1 and motions from 0, so mode 5 plays motion 4. The motion first advances
      // on the next Move, as the advance step above has already run.
      mDraw.SetMotionIndex(0, mHoldMode - 1, 0, 0, nullptr);
      mMotionPlaying = 1;
      mEjected = 0;
    }
  } else if (changed || mMotionPlaying != 0) {
    mDraw.AttachMotion(&mMotion, mpBones);
    mMotionPlaying = 0;
  }
  RequestDraw();
}

void CPlWpShotGun::MuzzleEffect(int kind, CLightSource* light) {
  static constexpr int kEffects[4] = {6, 9, 7, 8};
  if (!KernelAssert(kind >= 0 && kind < 4, "false", "game/CPlWpShotGun", 245)) return;
  EfcCreateEx(kEffects[kind], mpBones[1]->mpWorld, light, mpPlayer);
}

// ---- The laser ----

CPlayerWeapon* CPlWpLaser::Create(CPlayer* player, int id) {
  return CreateGun<CPlWpLaser>(player, id, 10, 3, 2, "game/CPlWpLaser", 70, 87);
}

void CPlWpLaser::Move() {
  UpdateSpeed();
  if (FirstFrame(PLWP_LASER, 4)) {
    mDraw.SetMotionIndex(0, 1, 0, 0, nullptr);
    mSpin = 0.0f;
    mMotionTimer = 0.0f;
    mHoldMode = 0;
    return;
  }
  if (!IsEquipped()) return;
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  BuildHoldMatrix(&mLocal, mHoldIndex);
  mMotionTimer -= mSpeed;
  // A timer of 11 at speed 1 gives ten advances, with 10 down to 1 left; a timer of 1 reaches 0 at
  // once, so the motion stays where it was started.
  if (mMotionTimer > 0.0f) mDraw.AdvanceMotion(mSpeed);
  if (mHoldMode == 5 || mHoldMode == 6) {
    mSpin -= kPi / 4.0f;
    // The step is a fixed 45 degrees per Move, whatever the speed. A value past -180 wraps by a
    // full turn: -225 becomes 135, the same angle. mLocal is rebuilt each Move, so mSpin is the
    // whole rotation and not an increment.
    if (mSpin < -kPi) mSpin = 3.0f * kPi / 4.0f;
    Vu0RotMatrixX(&mLocal, &mLocal, mSpin);
  }
  const uint8_t hand = HandState();
  if (hand != mLastHandState) {
    struct Start {
      int motion;
      int frames;
      float timer;
    };
    // Indexed by hold mode: mode 5 starts motion 2 with a timer of 11. Row 0 is a filler that the
    // range check below never reaches.
    static constexpr Start kStarts[7] = {{-1, 0, 0.0f}, {1, 0, 1.0f}, {1, 10, 11.0f}, {1, 0, 1.0f},
                                         {1, 10, 11.0f}, {2, 10, 11.0f}, {3, 10, 11.0f}};
    if (mHoldMode >= 1 && mHoldMode <= 6) {
      const Start& start = kStarts[mHoldMode];
      mDraw.SetMotionIndex(0, start.motion, start.frames, 0, nullptr);
      mMotionTimer = start.timer;
    }
    mSpin = 0.0f;
  }
  mLastHandState = hand;
  RequestDraw();
}

// ---- The rifle ----

CPlayerWeapon* CPlWpRifle::Create(CPlayer* player, int id) {
  // Zero bones and motion item -1 make the shared code skip the motion bank, AttachMotion and
  // CalcMatrix, so the model moves as one rigid piece.
  return CreateGun<CPlWpRifle>(player, id, 0, -1, 3, "game/CPlWpRifle", 63, 76);
}

void CPlWpRifle::Move() {
  UpdateSpeed();
  if (FirstFrame(PLWP_RIFLE, 2)) return;
  if (!IsEquipped()) return;
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  BuildHoldMatrix(&mLocal, mHoldIndex);
  DrawFlash();
  if (mHoldMode != -1) RequestDraw();
}

// ---- The launcher ----

CPlayerWeapon* CPlWpVexaGun::Create(CPlayer* player, int id) {
  CPlWpVexaGun* gun = PlWpCreateWork<CPlWpVexaGun>(player, 9);
  if (gun == nullptr) return nullptr;
  // The work is created under id 9, while mVariant and mFileId keep the requested id. mFileId is
  // set before SetupGun, which fetches the model's items.
  gun->mVariant = static_cast<uint8_t>(id);
  gun->mFileId = id;
  if (!gun->SetupGun(2, 5, 2, "game/CPlWpVexaGun", 74, 92)) {
    gun->Kill();
    return nullptr;
  }
  return gun;
}

void CPlWpVexaGun::Move() {
  UpdateSpeed();
  if (FirstFrame(PLWP_VEXAGUN, 3)) return;
  if (!IsEquipped()) return;
  mHoldIndex = static_cast<uint8_t>(CalcHoldIndex());
  BuildHoldMatrix(&mLocal, mHoldIndex);
  if (mMotionPlaying != 0) mDraw.AdvanceMotion(mSpeed);
  switch (mHoldMode) {
    case -1: mMotionPlaying = 0; break;
    case 0:
    case 1:
      mDraw.AttachMotion(&mMotion, mpBones);
      mMotionPlaying = 0;
      break;
    case 2:
    case 3:
      if (HandStateChanged()) {
        mDraw.AttachMotion(&mMotion, mpBones);
        mDraw.SetMotionIndex(0, mHoldMode, mMotionParam, 0, nullptr);
        mMotionPlaying = 1;
      }
      break;
    default: KernelAssert(false, "false", "game/CPlWpVexaGun", 209); break;
  }
  mLastHandState = HandState();
  DrawFlash();
  const FMATRIX* bone = PlayerBoneMatrix(0);
  // PostMove computes mWorld again; doing it here as well gives GetTipMatrix this frame's hold as
  // soon as Move is done.
  if (bone != nullptr) Vu0MulMatrix(&mWorld, bone, &mLocal);
  if (mpPlayer->GetWeaponState(9) == 1) {
    mDraw.HidePart(1);
  } else {
    mDraw.ShowPart(1);
  }
  RequestDraw();
}

bool CPlWpVexaGun::FireRocket(CPlayer* player, const FVECTOR* muzzle, const FVECTOR* target, int level) {
  SPl000RocketModel model;
  model.textures = FileItem(0, &model.texturesSize);
  model.model = FileItem(4);
  return CPl000Shl07::Create(player, muzzle, target, static_cast<uint8_t>(level), model) != nullptr;
}

CBone* CPlWpVexaGun::GetBone(int index) { return index >= 0 && index < mBoneNum ? mpBones[index] : nullptr; }
