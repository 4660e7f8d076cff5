/*
 * Flies an attack sphere from the owner's bone 1 until it hits something or its time runs out.
 * Create copies the starting pose, Setup turns the yaw into a velocity and links the effect, and
 * Move first builds the collision and then advances the shot. Effect and collision both hold a
 * pointer to the matrix of mTransform, so it must be recalculated whenever mPos changes. A hit
 * reaches Burst either through the volume's result in Move or through AttackHit.
 */
#include <bit>

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em006/CEm006.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr int kShellWorkList = 9;
constexpr int kFlightFrames = 60;
constexpr float kSpeed = 42.5f;
constexpr float kFallSideSpeed = 30.0f;
constexpr uint32_t kHitMask = 0x30440;
constexpr uint32_t kHitBits = 0x30000;  // a target or the scenery was met
constexpr uint32_t kRateBits = 0x10;
// Index of the shot's row, the last of the ten in kEm006AttackStatus.
constexpr int kShotRow = 9;

}  // namespace

CActor* CEm006Shl00::Create(CNonPlayer* enemy, CBone* const* joints, int kind) {
  if (enemy == nullptr) return nullptr;
  CWorkPull pull;
  auto* shell = pull.Start<CEm006Shl00>(kShellWorkList);
  if (shell == nullptr) return nullptr;
  shell->mOwnerActor = enemy;
  shell->mKind = ACTOR_KIND_ENEMY_SHELL;
  shell->mShotKind = kind;
  shell->mPos = enemy->mPos;
  SetEnemyYaw(shell, GetEnemyYaw(enemy));
  const CBone* bone = joints != nullptr ? joints[1] : nullptr;
  if (bone != nullptr && bone->mpWorld != nullptr) {
    // A copy, so the owner may move or disappear without dragging the shot's start along.
    shell->mBoneMatrix = *bone->mpWorld;
  } else {
    // Without a usable bone the start is an unrotated matrix at the enemy's position; row 3 holds
    // the translation that Setup reads.
    Vu0UnitMatrix(&shell->mBoneMatrix);
    shell->mBoneMatrix.m[3][0] = enemy->mPos.x;
    shell->mBoneMatrix.m[3][1] = enemy->mPos.y;
    shell->mBoneMatrix.m[3][2] = enemy->mPos.z;
  }
  return shell;
}

void CEm006Shl00::Setup() {
  mPos = FVECTOR{mBoneMatrix.m[3][0], mBoneMatrix.m[3][1], mBoneMatrix.m[3][2], 1.0f};
  const uint16_t yaw = GetEnemyYaw(this);
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  // At yaw 0 kind 0 gets (0, 0, 42.5) per frame and kind 1 gets (0, -42.5, 30), so the falling
  // shot is the faster one at about 52.
  mVelocity = mShotKind == 0 ? FVECTOR{s * kSpeed, 0.0f, c * kSpeed, 0.0f}
                             : FVECTOR{s * kFallSideSpeed, -kSpeed, c * kFallSideSpeed, 0.0f};
  mTransform.Reset();
  mTransform.mTrans = mPos;
  // 65536 yaw units make a full turn: 16384 gives a quarter turn in radians.
  mTransform.SetRot(0.0f, static_cast<float>(yaw) * 6.2831855f / 65536.0f, 0.0f);
  mTransform.CalcMatrix(0);

  FMATRIX spawn;
  Vu0UnitMatrix(&spawn);
  if (mShotKind == 0) Vu0RotMatrixY(&spawn, &spawn, 3.1415927f);
  // Keeps a second effect from being linked while one is still held.
  if (mEffect.Get() == nullptr) {
    CEffectBase* effect = CEffectBase::CreateLink(EFFECT_KIND_VALUE, 447, &spawn, EFFECT_LINK_WHOLE, kRateBits);
    mEffect = effect;
    if (effect != nullptr) {
      // The effect follows the flight through this pointer; nothing else moves it.
      effect->mpParentMatrix = mTransform.GetMatrix();
      effect->mLinkMode = EFFECT_LINK_WHOLE;
      effect->mEndFlag = 1;
    }
  }
  mStep = 0;
}

void CEm006Shl00::Move() {
  UpdateSpeed();
  const float step = mSpeed;
  switch (mStep) {
    // The first call only prepares the collision; movement starts with the next one.
    case 0: {
      mTransform.mTrans = mPos;
      mTransform.CalcMatrix(0);
      // An attack that is also a body, so the pass tests it against the scenery as well.
      mList[0] = COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH;
      mList[1] = 0;
      mList[2] = 0;
      mList[3] = 0;
      mShape[0] = COLLISION_KIND_SPHERE;
      const float sphere[5] = {0.0f, 0.0f, 0.0f, 1.0f, 80.0f};
      // The five floats go in as little-endian words from byte 16: the centre (0, 0, 0, 1), then
      // the radius 80.
      for (int i = 0; i < 5; ++i) WriteU32LE(mShape + 16 + 4 * i, std::bit_cast<uint32_t>(sphere[i]));
      mMatrices[0] = mTransform.GetMatrix();
      // If this fails the shot still flies, which is why the volume is tested for null below.
      if (mCollision.Init(mList, sizeof mList, mShape, sizeof mShape, 3, kEm006AttackStatus, EM006_STATUS_ROWS, this,
                          nullptr)) {
        mCollision.mHitMask = kHitMask;
        mCollision.SetAttackStatus(kShotRow);
        mCollision.NewAttackNo();
        mCollision.SetCollision(0, -1, mMatrices, 1);
      }
      mTimer = 0.0f;
      mStep = 1;
      break;
    }
    case 1: {
      mTimer += step;
      // At speed 1 the 60th call reaches the limit, so the shot moves 59 times, 2507.5 units for
      // kind 0. The kill follows on the next call, through the default case.
      if (mTimer >= static_cast<float>(kFlightFrames)) {
        mStep = 2;
      } else {
        mPos.w = 1.0f;
        mPos.x += mVelocity.x * step;
        mPos.y += mVelocity.y * step;
        mPos.z += mVelocity.z * step;
        mTransform.mTrans = mPos;
        mTransform.CalcMatrix(0);
        // Runs after the matrix is recalculated, so the sphere is tested at the new place.
        mCollision.Update(0, 1.0f);
      }
      const CCollision* volume = mCollision.GetVolume(0);
      if (volume != nullptr && (volume->mResult & kHitBits) != 0) Burst();
      break;
    }
    default: RequestKill(); break;
  }
}

void CEm006Shl00::Burst() {
  CEffectBase::CreateLink(EFFECT_KIND_VALUE, 275, mTransform.GetMatrix(), EFFECT_LINK_WHOLE, kRateBits);
  gMseGrm.PlayEnemySe3d(54, mPos, 6, 0);
  RequestKill();
}

void CEm006Shl00::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {
  // The guard keeps a hit reported after the end from playing the burst's effect and sound again.
  if (!IsGone()) Burst();
}

void CEm006Shl00::OnKillRequest() {
  // Ends only the flight effect; the burst effect is not held in mEffect and plays on.
  mEffect.Kill();
}
