/*
 * Strikes with a sphere after a wait, while the boss is in action 33 or 34, and is removed when
 * the boss leaves them. Setup starts the count of 40, and step 0 of Move arms the volume when it
 * has run out.
 */
#include "game/enemy/em028/CEm028Shl05.h"

#include "game/enemy/em028/CEm028.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

CEm028Shl05* CEm028Shl05::Create(CEm028* owner, const FMATRIX* start) {
  CEm028Shl05* shell = Em028SpawnShell<CEm028Shl05>(owner);
  if (shell == nullptr) return nullptr;
  shell->mMatrix = *start;
  return shell;
}

void CEm028Shl05::Setup() {
  mEffect[0] = CEffectBase::Create(3, 191, &mMatrix, 0x10);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  mTimer = 40.0f;
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 100.0f, 0.0f, 1.0f, 200.0f});
}

void CEm028Shl05::Move() {
  if (!Begin("game/CEm028Shl05", 96)) return;
  if (!OwnerIn(33, 34)) {
    RequestKill();
    return;
  }
  switch (mStep[1]) {
    case 0:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        mStep[1] = 1;
        Arm(0, 5, 5, &mMatrix);
      }
      break;
    case 1:
      // Once mHitFlag is set the volume is no longer updated.
      if (mHitFlag == 0) mCollision.Update(0, mSpeed);
      break;
    default:
      KernelAssert(false, "false", "game/CEm028Shl05", 199);
      break;
  }
}
