// The gunner boss's grenade.
#include "game/enemy/em034/CEm034Shl04.h"

#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/EnemyBody.h"
#include "game/world/CCollisionScr.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"

namespace {

// Moves the grenade under gravity while its fuse counts down, then turns it into a short blast.
// Flight burns the fuse, moves and bounces the body, and rebuilds mMatrix, which the trail and
// warning effects take as their parent. Once the fuse drops below 0 it calls EnterEnd; BeginEnd
// starts the blast and its timer, and EndStep counts that timer out.
constexpr SEm034ShellCollision kGrenade{3, -1, false, 0.0f, {10.0f, 10.0f}, 4};
constexpr uint32_t kRateBits = 16;

}  // namespace

CEm034Shl04* CEm034Shl04::Create(const FVECTOR& position, const FVECTOR& velocity, float fuse) {
  CEm034Shl04* shell = Em034MakeShell<CEm034Shl04>();
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mVelocity = velocity;
  shell->mFuse = fuse;
  return shell;
}

void CEm034Shl04::Setup() {
  CommonSetup(kGrenade);
  Vu0UnitMatrix(&mMatrix);
  Vu0RotMatrix(&mMatrix, &mMatrix, &mVector[0]);
  Vu0TransMatrix(&mMatrix, &mMatrix, &mPos);
  CEffectBase* effect = CEffectBase::Create(1, 765, &mMatrix, 0);
  mTrail = CWorkRef::Of(effect);
  if (effect != nullptr) effect->SetParent(nullptr, &mMatrix, 3);
}

void CEm034Shl04::Flight() {
  // A warning effect that has died is forgotten here, so the IsEmpty test below can start a new
  // one while the fuse still runs.
  if (mWarning.Get() == nullptr) mWarning.Clear();
  mFuse -= mSpeed;
  if (mFuse < 0.0f) {
    EnterEnd();
    return;
  }
  if (mFuse < 60.0f && mWarning.IsEmpty()) {
    CEffectBase* warning = CEffectBase::Create(3, 475, &mMatrix, 0);
    mWarning = CWorkRef::Of(warning);
    if (warning != nullptr) warning->SetParent(nullptr, &mMatrix, 3);
  }
  if (mStopped == 0) {
    const FVECTOR previous = mPos;
    FVECTOR move{mVelocity.x * mSpeed, mVelocity.y * mSpeed, mVelocity.z * mSpeed, 0.0f};
    mPos.x += move.x;
    mPos.y += move.y;
    mPos.z += move.z;
    mVelocity.y = std::min(mVelocity.y - 1.0f * mSpeed, 30.0f);
    SCollisionPoly poly{};
    if (UtilBounce(&mPos, &previous, &mVelocity, 0.5f, &poly, this)) {
      PlaySe(49);
      const float speed = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
      // The speed is measured after the bounce: (6, 0, 7) is about 9.2 and stops the grenade,
      // while (6, 0, 8) is exactly 10 and keeps it moving.
      if (speed < 10.0f) {
        mStopped = 1;
        mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
      }
    }
    // 1820 of 65536 is about 10 degrees, so a full turn takes some 36 frames at mSpeed 1.
    SetEnemyYaw(this, static_cast<uint16_t>(GetEnemyYaw(this) + static_cast<int32_t>(1820.0f * mSpeed)));
  }
  // The spinning effect turns with the grenade.
  if (CEffectBase* effect = Trail(); effect != nullptr && effect->mKind == 1) {
    const float degrees = static_cast<float>(static_cast<int16_t>(GetEnemyYaw(this))) * 360.0f / 65536.0f;
    static_cast<CEffect*>(effect)->mRotation[1] = EffectWrapDegrees(degrees);
  }
  Vu0UnitMatrix(&mMatrix);
  Vu0RotMatrixXYZ(&mMatrix, &mMatrix, &mVector[0]);
  Vu0TransMatrix(&mMatrix, &mMatrix, &mPos);
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CEm034Shl04::PostMove() {
  if (mStep[0] != 1) return;
  const FMATRIX& push = mCollision.mCorrection[0];
  mPos.x += push.m[3][0];
  mPos.y += push.m[3][1];
  mPos.z += push.m[3][2];
}

void CEm034Shl04::BeginEnd() {
  // EndStep tests for below 0, so at mSpeed 1 the timer reads 2, 1, 0, -1 and the fourth call
  // moves on to step 3.
  mEndTimer = 3.0f;
  CEffectBase::Create(3, 488, &mMatrix, kRateBits);
  PlaySe(50);
  Blast(200.0f);
}

void CEm034Shl04::EndStep() {
  mEndTimer -= mSpeed;
  if (mEndTimer < 0.0f) mStep[0] = 3;
  mCollision.Update(0, mSpeed);
}

void CEm034Shl04::Remove() { KillSelf(); }

void CEm034Shl04::OnKillRequest() {
  CEm034Shell::OnKillRequest();
  // The warning's parent matrix is a member of this shell, so the effect must not outlive it.
  if (CWork* warning = mWarning.Get()) warning->RequestKill();
  mWarning.Clear();
}
