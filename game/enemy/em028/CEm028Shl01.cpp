/*
 * Runs a wave tied to the boss's actions 29 and 38 on one countdown. Create copies the start
 * matrix and keeps a reference to the stage set; Setup makes the effect, shapes the two volumes
 * and stops the set. Move then walks mStep[1] from 0 to 3: wait, first strike, second strike with
 * the set running, rest. OnKillRequest stops the set too, so an early end does not leave it
 * running.
 */
#include "game/enemy/em028/CEm028Shl01.h"

#include "game/enemy/em028/CEm028.h"
#include "game/stage/CStageSet.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {
constexpr const char* kSource = "game/CEm028Shl01";
constexpr float kSecondWave[3] = {30.0f, 40.0f, 50.0f};
}  // namespace

CEm028Shl01* CEm028Shl01::Create(CEm028* owner, const FMATRIX* start, CStageSet* stageSet) {
  CEm028Shl01* shell = Em028SpawnShell<CEm028Shl01>(owner);
  if (shell == nullptr) return nullptr;
  shell->mMatrix = *start;
  shell->mStageSet = CWorkRef::Of(stageSet != nullptr ? stageSet->GetWork() : nullptr);
  Vu0UnitMatrix(&shell->mIdentity);
  Vu0GetMatrixTrans(&shell->mPos, start);
  return shell;
}

CStageSet* CEm028Shl01::GetStageSet() const { return StageSetOf(mStageSet.Get()); }

void CEm028Shl01::Setup() {
  mEffect[0] = CEffectBase::CreateLink(3, 364, &mMatrix, 1, 0x10);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  mStep[1] = 0;
  mHitFlag = 0;
  mTimer = 50.0f;
  SetShape(0, COLLISION_KIND_CYLINDER, {0.0f, -200.0f, 0.0f, 1.0f, 800.0f, 100.0f});
  SetShape(1, COLLISION_KIND_BOX, {2300.0f, 51.0f, 2300.0f, 0.0f, 0.0f, 0.0f, 1700.0f, 50.0f, 2200.0f});
  // Without stage set 150 there is nothing to switch.
  if (CStageSet* set = GetStageSet()) set->Stop(0);
}

void CEm028Shl01::Move() {
  if (!Begin(kSource, 115)) return;
  if (!OwnerIn(29, 29) && !OwnerIn(38, 38)) {
    RequestKill();
    return;
  }
  switch (mStep[1]) {
    case 0:
      // The timer falls before it is tested and must go below 0, so at a speed of 1 the count from
      // 50 arms the volume on the 51st frame.
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        Arm(0, 1, -1, &mMatrix);
        mHitFlag = 0;
        mTimer = 50.0f;
        mStep[1] = 1;
      }
      break;
    case 1:
      if (mHitFlag == 0) mCollision.Update(0, mSpeed);
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        Arm(0, 1, -1, &mMatrix);
        Arm(1, 1, -1, &mIdentity);
        mHitFlag = 0;
        // The second wave lasts 30, 40 or 50 by the boss's mLevelClass; without a boss the entry
        // for class 0 is used.
        mTimer = kSecondWave[Boss() != nullptr ? Boss()->mLevelClass : 0];
        if (CStageSet* set = GetStageSet()) set->Start(0);
        gMseGrm.PlayEnemySe(56, 0, 28);
        gMseGrm.PlayEnemySe(57, 0, 28);
        mStep[1] = 2;
      }
      break;
    case 2:
      if (mHitFlag == 0) mCollision.Update(0, mSpeed);
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        if (CStageSet* set = GetStageSet()) set->Stop(0);
        mStep[1] = 3;
      }
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 278);
      break;
  }
}

void CEm028Shl01::OnKillRequest() {
  CEm028Shell::OnKillRequest();
  if (CStageSet* set = GetStageSet()) set->Stop(0);
}
