/*
 * Keeps one sphere striking at the matrix given to Create for as long as the boss stays in action
 * 30. Setup makes the effect and arms the volume with attack 3, and Move hands each frame to Rearm
 * until the action changes.
 */
#include "game/enemy/em028/CEm028Shl03.h"

#include "game/enemy/em028/CEm028.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

CEm028Shl03* CEm028Shl03::Create(CEm028* owner, const FMATRIX* start) {
  CEm028Shl03* shell = Em028SpawnShell<CEm028Shl03>(owner);
  if (shell == nullptr) return nullptr;
  shell->mMatrix = *start;
  Vu0GetMatrixTrans(&shell->mPos, start);
  return shell;
}

void CEm028Shl03::Setup() {
  mEffect[0] = CEffectBase::Create(2, 166, &mMatrix, 0x10);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 300.0f});
  Arm(0, 3, -1, &mMatrix);
  mHitFlag = 0;
  mRearmTimer = 0.0f;
}

void CEm028Shl03::Move() {
  if (!Begin("game/CEm028Shl03", 94)) return;
  if (!OwnerIn(30, 30)) {
    RequestKill();
    return;
  }
  Rearm(3, 1.0f, &mMatrix, -1);
  // mPos follows the matrix here, not the other way round.
  Vu0GetMatrixTrans(&mPos, &mMatrix);
}
