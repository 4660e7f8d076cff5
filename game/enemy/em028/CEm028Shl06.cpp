/*
 * Aims an effect from a boss bone at the spot where the player was, marks that spot and then
 * strikes it. Move checks the boss first, then repeats Setup until the delay has run and both ends
 * are fixed; the walk through mStep[1] begins on the next frame. Step 0 makes the aimed effect and
 * the marker, step 1 swaps the marker for the strike after a count of 40, and step 2 updates the
 * volume for a count of 20.
 */
#include "game/enemy/em028/CEm028Shl06.h"

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "low/KernelAssert.h"

namespace {
// Slot of the marker in mEffect; slot 0 holds the effect aimed from the bone and slot 2 the
// strike.
constexpr int kMarker = 1;
}  // namespace

CEm028Shl06* CEm028Shl06::Create(CEm028* owner, int bone, float delay) {
  CEm028Shl06* shell = Em028SpawnShell<CEm028Shl06>(owner);
  if (shell == nullptr) return nullptr;
  shell->mBone = bone;
  shell->mDelay = delay;
  Vu0UnitMatrix(&shell->mTargetMatrix);
  return shell;
}

void CEm028Shl06::Setup() {
  // The delay is tested before it falls: delays of 30 x i start 30 frames apart.
  if (mDelay > 0.0f) {
    mDelay -= mSpeed;
    return;
  }
  // The owner was found alive this frame (Move), so its bones are still its own.
  if (const CEm028* boss = Boss()) {
    // A bone number out of range, a missing bone or one without a matrix falls back to the body
    // matrix.
    const CBone* bone = mBone >= 0 && mBone < EM028_BODY_BONES ? boss->mpBody[mBone] : nullptr;
    Vu0GetMatrixTrans(&mPos, bone != nullptr && bone->mpWorld != nullptr ? bone->mpWorld : &boss->mBodyMatrix);
  }
  CGameMediator* m = GetGameMediator();
  CPlayer* player = m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
  // The spot is fixed once, at height 100 whatever the player's own height, so he can walk away
  // from it.
  mTargetPoint = player != nullptr ? FVECTOR{player->mPos.x, 100.0f, player->mPos.z, 1.0f} : mPos;
  Vu0UnitMatrix(&mTargetMatrix);
  mTargetMatrix.m[3][0] = mTargetPoint.x;
  mTargetMatrix.m[3][1] = mTargetPoint.y;
  mTargetMatrix.m[3][2] = mTargetPoint.z;
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 100.0f, 0.0f, 1.0f, 200.0f});
  mStep[0] = 1;
}

void CEm028Shl06::Move() {
  UpdateSpeed();
  // A boss that went, or went into a reaction, ends its pillars, also while they wait.
  if (!KeepAlive(-1)) return;
  if (OwnerInReaction()) {
    RequestKill();
    return;
  }
  if (mStep[0] == 0) {
    Setup();
    return;
  }
  switch (mStep[1]) {
    case 0: {
      FVECTOR dir{mTargetPoint.x - mPos.x, mTargetPoint.y - mPos.y, mTargetPoint.z - mPos.z, 0.0f};
      FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
      Vu0AxisMatrixZY(&mMatrix, &dir, &up);
      mMatrix.m[3][0] = mPos.x;
      mMatrix.m[3][1] = mPos.y;
      mMatrix.m[3][2] = mPos.z;
      mMatrix.m[3][3] = 1.0f;
      mEffect[0] = CEffectBase::Create(3, 449, &mMatrix, 0x10);
      mEffect[kMarker] = CEffectBase::Create(3, 455, &mTargetMatrix, 0x10);
      if (mEffect[0].IsEmpty() || mEffect[kMarker].IsEmpty()) {
        RequestKill();
        return;
      }
      UtilPlayEnemySe(25, &mTargetPoint, EM028_ENEMY_ID, 0, 0);
      mTimer = 40.0f;
      mStep[1] = 1;
      break;
    }
    case 1:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        EndLink(kMarker);
        Arm(0, 6, -1, &mTargetMatrix);
        mEffect[2] = CEffectBase::Create(3, 462, &mTargetMatrix, 0x10);
        if (mEffect[2].IsEmpty()) {
          RequestKill();
          return;
        }
        UtilPlayEnemySe(26, &mTargetPoint, EM028_ENEMY_ID, 0, 0);
        mTimer = 20.0f;
        mStep[1] = 2;
      }
      break;
    case 2:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        RequestKill();
        return;
      }
      mCollision.Update(0, mSpeed);
      break;
    default:
      KernelAssert(false, "false", "game/CEm028Shl06", 247);
      break;
  }
  // From here on mPos is the strike point. This must come after step 0, which still needs the
  // bone's position in mPos to aim the effect.
  mPos = mTargetPoint;
}
