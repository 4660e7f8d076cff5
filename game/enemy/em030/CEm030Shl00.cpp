// The boss's homing shell: wait, set-up, drift, release, flight and burst.
#include "game/enemy/em030/CEm030Shl00.h"

#include <cmath>
#include <cstring>

#include "game/effect/CAfterImage.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Drives one homing shell from its pooled creation to its end, with mStep[0] as the main state
// that Move acts on. After a wait, Setup points the shell outward from the boss, and Flight then
// works through its own stages in mStep[1]: drifting while held, a delay, and the fast flight. A
// contact leads to Burst, and a life that runs out leads straight to the end. The effect, the
// collision volumes and the trail all use mMatrix by address, so it has to be placed before the
// collision is updated.
constexpr const char* kSource = "game/CEm030Shl00";
constexpr SShellMoveParam kDrift{2.0f, 0.0f, 0.0f, 300.0f, 0.0f, 180, 300.0f, 1000};
constexpr SShellMoveParam kFlight{40.0f, 0.0f, 0.0f, 80.0f, 0.0f, 600, 300.0f, 120};
// Part of the mask 0x30441 that Setup gives the volumes; the remaining bits, 0x41, do not set off
// the burst.
constexpr uint32_t kBurstBits = 0x30400;
constexpr int kTrailRecord = 10;
constexpr float kHearing = 1000.0f;  // the flight sound starts once the camera is this near

// Clears the record first, so the centre's x and y stay 0 and the sphere lies on the matrix's z
// axis, the direction of flight.
void PutSphere(uint8_t* shapes, int n, float z, float radius) {
  uint8_t* r = shapes + n * COLLISION_SHAPE_BYTES;
  std::memset(r, 0, COLLISION_SHAPE_BYTES);
  r[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(r + 24, z);
  WriteF32LE(r + 28, 1.0f);
  WriteF32LE(r + 32, radius);
}

// Row 3 of the matrix holds the position; w is set to 1 to make it a point.
FVECTOR Translation(const FMATRIX* m) { return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f}; }

}  // namespace

CEm030Shl00::CEm030Shl00() {
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mOwner = 255;
  Vu0UnitMatrix(&mMatrix);
}

CEm030Shl00* CEm030Shl00::Create(CBone* spawnBone, int index, CEm030* boss) {
  CWorkPull pull;
  CEm030Shl00* shell = pull.Start<CEm030Shl00>(EM030_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  if (!pull.End()) return nullptr;
  shell->mpSpawnBone = spawnBone;
  shell->mIndex = index;
  // Spaces the set-ups by index: shell 0 goes on the first Move, while shell 4 waits through 12
  // frames at normal speed.
  shell->mTimer = static_cast<float>(index) * 3.0f;
  shell->mBoss = boss;
  if (boss != nullptr) shell->mPos = boss->mPos;
  return shell;
}

void CEm030Shl00::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case EM030_SHELL_WAIT:
      // A shell whose boss went before it was set up has nowhere to start from.
      if (mBoss.Get() == nullptr) {
        mStep[0] = EM030_SHELL_END;
        break;
      }
      mTimer -= mSpeed;
      if (mTimer < 0.0f) mStep[0] = EM030_SHELL_SETUP;
      break;
    case EM030_SHELL_SETUP:
      Setup();
      break;
    case EM030_SHELL_FLIGHT:
      Flight();
      break;
    case EM030_SHELL_BURST:
      Burst();
      break;
    case EM030_SHELL_END:
      KillSelf();
      break;
    default:
      KernelAssert(false, "false", kSource, 88);
      break;
  }
}

void CEm030Shl00::Setup() {
  const CEm030* boss = mBoss.Get();
  if (boss == nullptr) {
    mStep[0] = EM030_SHELL_END;
    return;
  }
  mStep[0] = EM030_SHELL_FLIGHT;
  mStep[1] = 0;
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  // Without a usable bone the shell keeps the boss's position that Create gave it.
  if (mpSpawnBone != nullptr && mpSpawnBone->mpWorld != nullptr) mPos = Translation(mpSpawnBone->mpWorld);
  const CBone* root = boss->GetBone(0);
  const FVECTOR from = root != nullptr && root->mpWorld != nullptr ? Translation(root->mpWorld) : boss->mPos;
  // Points from the boss's root through the spawn point, so shells from different bones spread
  // outward. It is not a unit vector yet, and a normalised copy makes the velocity below.
  mDirection = FVECTOR{mPos.x - from.x, mPos.y - from.y, mPos.z - from.z, 1.0f};
  Vu0DirToRot(&EnemyRotation(this), &mDirection);
  PlaceMatrix();
  if (CEffectBase* effect = CEffectBase::Create(3, 190, nullptr, 0x10)) {
    effect->SetParent(nullptr, &mMatrix, 3);
    effect->mEndFlag = 1;
    mEffect = effect;
  }
  const uint8_t list[2 * COLLISION_ENTRY_BYTES] = {4, 0, 0, 0, 1, 0, 1, 0};
  std::memcpy(mList, list, sizeof mList);
  PutSphere(mShapes, 0, 20.0f, 5.0f);
  PutSphere(mShapes, 1, 30.0f, 15.0f);
  mCollision.Init(mList, sizeof mList, mShapes, sizeof mShapes, 3, kEm030AttackStatus, EM030_ATTACK_STATUS, this,
                  nullptr);
  mCollision.SetAttackStatus(8);
  mCollision.NewAttackNo();
  // The volumes are handed the matrix's address, so they follow the shell without being placed
  // again.
  const FMATRIX* follow[1] = {&mMatrix};
  for (int n = 0; n < 2; ++n) {
    if (CCollision* volume = mCollision.SetCollision(n, -1, follow, 1)) volume->mHitMask = 0x30441;
  }
  SetMoveParam(&kDrift);
  FVECTOR unit = mDirection;
  unit.w = 0.0f;
  Vu0NormalizeSelf(&unit);
  mMove.velocity = FVECTOR{unit.x * kDrift.speed, unit.y * kDrift.speed, unit.z * kDrift.speed, 0.0f};
  mLife = 1000.0f;
  mSpin = 0;
  mSoundPlayed = 0;
}

// Falls back from the root bone of the player's form to the player's position, and to the shell's
// own position when there is no player, so homing has a point to work with in each case.
FVECTOR CEm030Shl00::Target() const {
  CPlayer* player = Em030Player();
  if (player == nullptr) return mPos;
  const CBone* top = player->GetFormRootBone();
  return top != nullptr && top->mpWorld != nullptr ? Translation(top->mpWorld) : player->mPos;
}

void CEm030Shl00::PlaceMatrix() {
  FVECTOR z = mDirection;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&mMatrix, &z, &up);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
}

void CEm030Shl00::Flight() {
  // Counts down in all stages: 1000 frames from set-up, started afresh at 120 on release.
  mLife -= mSpeed;
  if (mLife < 0.0f) {
    mStep[0] = EM030_SHELL_END;
    return;
  }
  DropGoneLinks();
  // Tried again each frame until the camera has come near enough, then played once.
  if (mSoundPlayed == 0) {
    const CView* view = CView::GetCurrent();
    const CCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (KernelAssert(camera != nullptr, "pCam != (CCamera *)NULL", kSource, __LINE__) &&
        Vu0Distance(&camera->mEye, &mPos) <= kHearing) {
      gMseGrm.PlayEnemySe3d(49, mPos, 30, 0);
      mSoundPlayed = 1;
    }
  }
  switch (mStep[1]) {
    case 0: {
      // Held while the boss charges; released when its charge ends or the boss is gone.
      CEm030* boss = mBoss.Get();
      // The null test must come first, as the others read the boss. Trigger 0 leaving 10 covers a
      // charge broken off by another motion.
      const bool released = boss == nullptr || boss->mBodyTable[0].GetTrigger(0, 2) == 1 ||
                            boss->mBodyTable[0].GetTrigger(0, 0) != 10;
      if (released) {
        mStep[1] = 1;
        // Shells leave one after another: index 3 waits 30 frames. It keeps drifting meanwhile,
        // since the movement below the switch runs in every stage.
        mTimer = static_cast<float>(mIndex) * 10.0f;
      }
      break;
    }
    case 1:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        mStep[1] = 2;
        mAfterImage = CWorkRef::Of(CAfterImage::CreateEx(kTrailRecord, &mMatrix, 1));
        SetMoveParam(&kFlight);
        mLife = 120.0f;
        gMseGrm.PlayEnemySe3d(24, mPos, 30, 0);
        RestartAfterImage();
      }
      break;
    default:
      // The trail is kept alive for the whole flight.
      RestartAfterImage();
      break;
  }
  // Tested before this frame's movement, so a shell that touched something bursts where it is and
  // does not travel on.
  for (int n = 0; n < 2; ++n) {
    const CCollision* volume = mCollision.GetVolume(n);
    if (volume != nullptr && (volume->mResult & kBurstBits) != 0) {
      mStep[0] = EM030_SHELL_BURST;
      mStep[1] = 0;
      return;
    }
  }
  const FVECTOR target = Target();
  MoveConstSpeed(&target, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
  CheckHoming(&target);
  FVECTOR v = mMove.velocity;
  v.w = 0.0f;
  // A velocity of zero has no direction, so the shell then keeps facing the way it last flew.
  if (Vu0Length(&v) > 0.0f) {
    Vu0NormalizeSelf(&v);
    mDirection = v;
  }
  PlaceMatrix();
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mDirection.x, mDirection.z)));
  mCollision.Update(0, mSpeed);
}

void CEm030Shl00::Burst() {
  // The opening runs on into the countdown. At speed 1 the timer goes from 1 to 0, which is not
  // yet below zero, so the second call is the one that ends the shell.
  if (mStep[1] == 0) {
    DropGoneLinks();
    CEffectBase::CreateStd(3, 322, &mMatrix);
    gMseGrm.PlayEnemySe3d(25, mPos, 30, 0);
    mTimer = 1.0f;
    mStep[1] = 1;
  }
  mTimer -= mSpeed;
  if (mTimer < 0.0f) mStep[0] = EM030_SHELL_END;
  // 10923 is a sixth of a 16-bit turn, so the angle grows by 60 degrees a frame.
  mSpin = static_cast<int16_t>(mSpin + static_cast<int32_t>(10923.0f * mSpeed));
  EnemyRotation(this).z = static_cast<float>(mSpin) * 6.2831855f / 65536.0f;
  Vu0RotMatrixZ(&mMatrix, &mMatrix, EnemyRotation(this).z);
}

void CEm030Shl00::DropGoneLinks() {
  if (mAfterImage.Get() == nullptr) mAfterImage.Clear();
}

void CEm030Shl00::RestartAfterImage() {
  if (auto* trail = static_cast<CAfterImage*>(mAfterImage.Get())) trail->Restart();
}

// The effect and the trail are works of their own that use this shell's matrix, so they must go
// when it does.
void CEm030Shl00::OnKillRequest() {
  DropGoneLinks();
  mEffect.Kill();
  if (CWork* trail = mAfterImage.Get()) trail->RequestKill();
  mAfterImage.Clear();
}
