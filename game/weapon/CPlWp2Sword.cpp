/*
 * Moves and draws a pair of swords that can be held, spun, carried or driven by their own motion.
 * Move turns the player's hand state into a hold index, latches a spin mode and hold record for
 * each sword, and has Spin build the local matrices. PostMove then makes the world matrices, from
 * the player's bones or from the weapon's own skeleton, and Draw uses the result. The after-image
 * trails were given the addresses of those world matrices. Sword A is index 0 and bone 2, sword B
 * index 1 and bone 1.
 */
#include "game/weapon/CPlWp2Sword.h"

#include <numbers>

#include "game/effect/CAfterImage.h"
#include "game/player/CPlayer.h"

namespace {

constexpr const char* kSource = "game/CPlWp2Sword";
constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint8_t kFlagA = 0x80;
constexpr uint8_t kFlagB = 0x40;

}  // namespace

// Spin mode of swords A and B for each hold. 0 keeps the latched mode and hold, 2 rides on the
// other sword, 3..8 make a half turn, and other values use the record's pose as it is. Hold 5 is
// {1, 2}: A is posed and B rides on it.
const uint8_t PlWp2SwordSpinModes[PLWP_HOLDS][2] = {
    {1, 1},   {1, 1},   {1, 0},   {1, 0},   {1, 0},   {1, 2},   {3, 0},   {4, 0},   {5, 0},   {6, 0},
    {7, 0},   {8, 0},   {0, 1},   {0, 1},   {0, 1},   {2, 1},   {0, 3},   {0, 4},   {0, 5},   {0, 6},
    {0, 7},   {0, 8},   {1, 1},   {1, 1},   {1, 1},   {1, 1},   {0, 0},   {0, 0},   {0, 0},   {0, 0},
    {1, 0},   {31, 31}, {32, 32}, {33, 33}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {38, 38}, {39, 39},
    {40, 40}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0}};

CPlayerWeapon* CPlWp2Sword::Create(CPlayer* player, int id) {
  CPlWp2Sword* weapon = PlWpCreateWork<CPlWp2Sword>(player, id);
  if (weapon == nullptr) return nullptr;
  // The first Move returns before Spin has built a local matrix, so all four start as unit
  // matrices.
  for (FMATRIX* m : {&weapon->mWorld[0], &weapon->mWorld[1], &weapon->mLocal[0], &weapon->mLocal[1]}) {
    Vu0UnitMatrix(m);
  }
  bool built = weapon->AllocBones(weapon->mpBones, weapon->mBoneFrames, kBones) &&
               weapon->SetupMainDraw(&weapon->mDraw, kSource, 125);
  if (built) {
    uint32_t size = 0;
    const void* motion = weapon->FileItem(4, &size);
    weapon->mMotion = SMotionBank{motion, size};
    weapon->mDraw.AttachMotion(&weapon->mMotion, weapon->mpBones);
    built = weapon->SetupShadow(&weapon->mDraw, &weapon->mShadow, 3, kSource, 143);
  }
  if (!built) {
    weapon->Kill();
    return nullptr;
  }
  return weapon;
}

void CPlWp2Sword::Move() {
  UpdateSpeed();
  if (mStep[0] == 0) {
    ResetHoldFlags();
    LoadEffectPack(2);
    if (!mpPlayer->IsSplitPlayer()) {
      mTrail[0] = CAfterImage::Create(1, &mWorld[0]);
      mTrail[1] = CAfterImage::Create(2, &mWorld[1]);
    }
    mpHoldTable = PlWpGetHoldTable(PLWP_2SWORD);
    mMotionPlaying = 0;
    const uint8_t flags = MotionFlags();
    // Starting from the current flags means that a flag already set does not count as newly risen
    // in the first call of Effects.
    mLastFlag[0] = flags & kFlagA;
    mLastFlag[1] = flags & kFlagB;
    mSpinState[0] = mSpinState[1] = 0;
    mSpinMode[0] = mSpinMode[1] = 0;
    mLatchedHold[0] = mLatchedHold[1] = 0;
    mStep[0] = 1;
    return;
  }
  if (!IsEquipped()) return;
  if (IsInHand()) {
    mHoldIndex = HandState();
  } else {
    mHoldIndex = PLWP_HOLD_CARRIED;
    // Drops a spin latched in the hand. Otherwise a 0 in the table would carry it on while the
    // swords are put away.
    mSpinMode[0] = mSpinMode[1] = 0;
    mLatchedHold[0] = mLatchedHold[1] = 0;
  }
  Effects(MotionFlags());

  const int hold = mHoldIndex < PLWP_HOLDS ? mHoldIndex : 0;
  for (int sword = 0; sword < 2; ++sword) {
    const uint8_t mode = PlWp2SwordSpinModes[hold][sword];
    if (mode != 0) {
      mSpinMode[sword] = mode;
      mLatchedHold[sword] = mHoldIndex;
    }
  }
  for (int sword = 0; sword < 2; ++sword) Spin(sword);

  // The model's own motion, by the mode of sword B's record (loaded last).
  if (mMotionPlaying != 0) mDraw.AdvanceMotion(mSpeed);
  // Read before mLastHandState is updated below. A motion is started only on a change, so it is
  // not restarted every frame; mode 10 is motion 8 entered at frame 76.
  const bool changed = HandStateChanged();
  switch (mHoldMode) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 9:
      if (changed) {
        mDraw.SetMotionIndex(0, mHoldMode, 0, 0, nullptr);
        mMotionPlaying = 1;
      }
      break;
    case 10:
      if (changed) {
        mDraw.SetMotionIndex(0, 8, 0, 0, nullptr);
        mDraw.SetFrame(0, 76.0f);
        mMotionPlaying = 1;
      }
      break;
    default:
      if (changed || mMotionPlaying != 0) {
        mDraw.AttachMotion(&mMotion, mpBones);
        mMotionPlaying = 0;
      }
      break;
  }
  mLastHandState = HandState();
  Vu0UnitMatrix(&mpBones[0]->mLocal);
  if (IsShown(mHoldIndex)) RequestDraw();
}

// Trails are renewed in each frame their flag is set, but an effect is spawned only on the frame
// the flag rises, and only for the listed attacks.
void CPlWp2Sword::Effects(uint8_t flags) {
  if (mHoldIndex == PLWP_HOLD_CARRIED) return;
  const uint8_t a = flags & kFlagA;
  const uint8_t b = flags & kFlagB;
  if (a != 0) RenewTrail(mTrail[0]);
  if (b != 0) RenewTrail(mTrail[1]);
  const int attack = mpPlayer->GetAttackId();
  const bool risingA = a != 0 && mLastFlag[0] == 0;
  const bool risingB = b != 0 && mLastFlag[1] == 0;
  if (attack == 64 || attack == 71) {
    if (risingA) SpawnEffect(2, 460, mpBones[2]->mpWorld);
    if (risingB) SpawnEffect(3, 770, mpBones[1]->mpWorld);
  } else if (attack == 56) {
    if (risingA) SpawnEffect(3, 894, mpBones[2]->mpWorld);
    if (risingB) SpawnEffect(3, 893, mpBones[1]->mpWorld);
  }
  mLastFlag[0] = a;
  mLastFlag[1] = b;
}

// Called for A and then B. The mode, parameter and pose fields are shared by both, so each call
// uses up its pose before the next overwrites it, and B's hold mode is the one that remains.
void CPlWp2Sword::Spin(int sword) {
  // The sword's pose from its latched record: part A for sword A, part B for sword B.
  const SPlWpHold* hold = HoldRecord(mLatchedHold[sword]);
  const SPlWpHoldPart& part = hold->part[sword];
  mHoldMode = hold->mode;
  mMotionParam = hold->param;
  (sword == 0 ? mBoneA : mBoneB) = part.bone;
  (sword == 0 ? mAltBoneA : mAltBoneB) = part.altBone;
  mPoseTrans = part.position;
  mPoseRot = part.rotation;

  const uint8_t mode = mSpinMode[sword];
  FVECTOR angle{};
  if (mode == 2) {
    // 255 marks the sword as riding; PostMove reads it to choose the parent matrix.
    mSpinState[sword] = 255;
  } else if (mode >= 3 && mode <= 8) {
    if (mSpinState[sword] != mode) {
      mSpinState[sword] = mode;
      mSpinStart = mpPlayer->GetMotionFrame(1);
    }
    const float t = mpPlayer->GetMotionFrame(1) - mSpinStart;
    float step = kPi / 4.0f;
    if (mode >= 7 && (sword == 1 || mode == 7)) step = -step;
    // An eighth of a turn per motion frame, held at half a turn from frame 4: t = 2 gives pi/2.
    // Modes 3..6 turn about z, 7 and 8 about y. Where the step is negative, ending on +pi is the
    // same orientation as -pi.
    const float turned = t < 4.0f ? t * step : kPi;
    (mode <= 6 ? angle.z : angle.y) = turned;
  } else {
    mSpinState[sword] = mLatchedHold[sword];
  }
  const FVECTOR rot{mPoseRot.x + angle.x, mPoseRot.y + angle.y, mPoseRot.z + angle.z, 0.0f};
  FMATRIX& local = mLocal[sword];
  Vu0UnitMatrix(&local);
  Vu0RotMatrixXYZ(&local, &local, &rot);
  Vu0TransMatrix(&local, &local, &mPoseTrans);
  Vu0ScaleMatrix(&local, &local, &mPoseScale);
}

void CPlWp2Sword::PostMove() {
  if (mHoldMode != 0) {
    // The swords ride the weapon's own animated skeleton.
    const FMATRIX* root = mpPlayer->GetBoneMatrix(0);
    if (root != nullptr) mDraw.CalcMatrix(root);
    if (mpBones[2]->mpWorld != nullptr) Vu0CopyMatrix(&mWorld[0], mpBones[2]->mpWorld);
    if (mpBones[1]->mpWorld != nullptr) Vu0CopyMatrix(&mWorld[1], mpBones[1]->mpWorld);
    return;
  }
  // Swords on the player's bones come first, riding ones second. In a single pass a riding sword A
  // would take B's matrix from the frame before.
  for (int pass = 0; pass < 2; ++pass) {
    for (int sword = 0; sword < 2; ++sword) {
      const bool riding = mSpinState[sword] == 255;
      if (riding != (pass == 1)) continue;
      const FMATRIX* parent = riding ? &mWorld[1 - sword] : PlayerBoneMatrix(sword);
      if (parent != nullptr) Vu0MulMatrix(&mWorld[sword], parent, &mLocal[sword]);
    }
  }
  if (mpBones[0]->mpWorld == nullptr) return;
  Vu0CopyMatrix(mpBones[2]->mpWorld, &mWorld[0]);
  Vu0CopyMatrix(mpBones[1]->mpWorld, &mWorld[1]);
  Vu0CopyMatrix(mpBones[0]->mpWorld, mpPlayer->GetWorldMatrix());
}

void CPlWp2Sword::Draw() {
  if (mHoldMode == -1 || mpBones[0]->mpWorld == nullptr) return;
  mDraw.Draw(mpBones[0]->mpWorld);
  if (mShadowOn != 0 && CastsShadow()) mShadow.Draw();
}

void CPlWp2Sword::OnExit() {
  mDraw.Release();
  // The flag is cleared after the release, so neither Draw nor a second exit touches the shadow
  // again.
  if (mShadowOn != 0) mShadow.Release();
  mShadowOn = 0;
  KillTrail(&mTrail[0]);
  KillTrail(&mTrail[1]);
  ReleaseBones(mpBones, mBoneFrames, kBones);
}

void CPlWp2Sword::PreMove() {
  ForgetGone(&mTrail[0]);
  ForgetGone(&mTrail[1]);
}
