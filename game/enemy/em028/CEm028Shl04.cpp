/*
 * Waits on the ground for a count of 50 and then climbs while its sphere strikes. Setup takes the
 * yaw from boss to player, drops the start point onto the ground and makes the effect; Move counts
 * down, arms the volume once through mStarted, and afterwards calls Rearm and raises mPos.
 * BuildMatrix closes each frame, since the matrix takes its height from mPos.
 */
#include "game/enemy/em028/CEm028Shl04.h"

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

CEm028Shl04* CEm028Shl04::Create(CEm028* owner, const FVECTOR* position) {
  CEm028Shl04* shell = Em028SpawnShell<CEm028Shl04>(owner);
  if (shell == nullptr) return nullptr;
  shell->SetPos(position);
  return shell;
}

void CEm028Shl04::BuildMatrix() {
  Vu0UnitMatrix(&mMatrix);
  // mYaw is a 16-bit angle with 65536 to the full turn, so 16384 gives a quarter turn, about
  // 1.5708 radians.
  Vu0RotMatrixY(&mMatrix, &mMatrix, static_cast<float>(mYaw) * (6.2831855f / 65536.0f));
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
}

void CEm028Shl04::Setup() {
  CGameMediator* m = GetGameMediator();
  CPlayer* player = m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
  const CEm028* boss = Boss();
  if (player != nullptr && boss != nullptr) mYaw = UtilCalcRotYToTarget(&player->mPos, &boss->mPos);
  if (CCollisionScr* scenery = m != nullptr && m->mpStage != nullptr ? m->mpStage->GetCollisionScr() : nullptr) {
    FVECTOR ground{};
    SCollisionPoly poly{};
    // If no ground is found, the height given to Create stays.
    if (scenery->CheckGround(&mPos, &ground, &poly, 32)) mPos.y = ground.y;
  }
  BuildMatrix();
  mEffect[0] = CEffectBase::Create(3, 359, nullptr, 0x10);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  if (CEffectBase* effect = mEffect[0].Get()) effect->SetParent(nullptr, &mMatrix, 1);
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 70.0f});
  mDelay = 50.0f;
}

void CEm028Shl04::Move() {
  if (!Begin("game/CEm028Shl04", 98)) return;
  if (OwnerInReaction()) {
    RequestKill();
    return;
  }
  if (mStarted == 0) {
    mDelay -= mSpeed;
    if (mDelay < 0.0f) {
      mStarted = 1;
      Arm(0, 4, 30, &mMatrix);
      UtilPlayEnemySe(38, &mPos, EM028_ENEMY_ID, 0, 0);
    }
  } else {
    Rearm(4, mSpeed, &mMatrix, 30);
    mPos.y += 10.0f;
  }
  BuildMatrix();
}
