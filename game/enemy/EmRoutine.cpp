/*
 * Shared steps of the routine enemies, from unpacking the package to the running routine. The item
 * table filled by EmRoutinePackageItems is what EmRoutineSetupModel indexes, so the items are
 * gathered first and must reach at least the motions at index 8. The routine rows then give wait
 * times and turn steps by level. The power-up pair keeps its state in the caller's aura reference
 * alone.
 */
#include "game/enemy/EmRoutine.h"

#include <algorithm>
#include <iterator>

#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em014/CEm014.h"
#include "game/world/CStage.h"
#include "game/world/CCollisionScr.h"
#include "high/collision/CCollisionGrid.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

bool EmRoutinePackageItems(void* package, uint32_t packageSize, int count, void** items, uint32_t* sizes,
                           const char* source) {
  for (int n = 0; n < count; ++n) {
    // The entries are written before the check, so after a false the arrays are filled only up to
    // the failing item and the rest is as the caller left it.
    items[n] = PackageItem(package, packageSize, static_cast<uint32_t>(n), &sizes[n]);
    if (!KernelAssert(items[n] != nullptr, "package item", source, __LINE__)) return false;
  }
  return true;
}

float EmRoutineDifficulty() {
  CGameMediator* m = GetGameMediator();
  if (m == nullptr || m->mpGameW == nullptr || m->mpGameW->mpDifficult == nullptr) return 0.0f;
  return m->mpGameW->mpDifficult->Get();
}

CModel* EmRoutineSetupModel(const SEmRoutineModel& body, void* const* items, const uint32_t* sizes,
                            const char* source) {
  // The model's textures get palettes of its own.
  body.draw->SetTexFlag(1);
  if (!body.draw->SetModel(items[EM_ROUTINE_ITEM_MODEL], items[EM_ROUTINE_ITEM_TEXTURES],
                           sizes[EM_ROUTINE_ITEM_TEXTURES])) {
    return nullptr;
  }
  CModel* model = body.draw->GetModel();
  if (!KernelAssert(model != nullptr && model->GetJointNum() <= body.bonesHeld, body.jointCheck, source, __LINE__)) {
    return nullptr;
  }
  const int boneCount = model->GetJointNum();
  *body.boneCount = boneCount;
  body.uvText->assign(static_cast<const char*>(items[EM_ROUTINE_ITEM_TEXANIM]), sizes[EM_ROUTINE_ITEM_TEXANIM]);
  body.drawUV->Release();
  if (!body.drawUV->Setup(model, body.uvText->c_str())) return nullptr;
  *body.motionBank = SMotionBank{items[EM_ROUTINE_ITEM_MOTIONS], sizes[EM_ROUTINE_ITEM_MOTIONS]};
  body.draw->AttachMotion(body.motionBank, body.bones);
  // The loop runs over the bones held, not the joints, so slots left from a larger skeleton are
  // cleared: with 20 held and 17 joints, 17 to 19 become null.
  for (int i = 0; i < body.bonesHeld; ++i) {
    body.boneMatrix[i] = i < boneCount && body.bones[i] != nullptr ? body.bones[i]->mpWorld : nullptr;
  }
  return model;
}

void EmRoutineChange(CWork* work, float hp, int n) {
  // The test is written as not above 0 so that a NaN vitality also counts as dead. The step is one
  // byte, so n must stay within 0 to 255 or it would never equal the stored value and would
  // restart on each call.
  if (!(hp > 0.0f) || n == work->mStep[1]) return;
  work->mStep[1] = static_cast<uint8_t>(n);
  work->mStep[2] = work->mStep[3] = 0;
}

void EmRoutineMotion(CCharTblMgr* table, uint8_t* motionNo, int n) {
  if (n == *motionNo) return;
  table->SetTable(0, n);
  *motionNo = static_cast<uint8_t>(n);
}

float EmRoutineWaitTime(const SEm014RoutineRow& row, int level) {
  return row.baseTime[level] + gMtRandom.GetFloat() * row.extraTime[level];
}

// 65536 / 360 units make a degree, and the added half rounds a positive step to the nearest unit:
// 2 degrees at speed 1 is 364.09, plus 0.5, cut to 364. The result must stay below 180 degrees to
// fit 16 bits.
int16_t EmRoutineTurnStep(const SEm014RoutineRow& row, int level, float speed) {
  return static_cast<int16_t>(static_cast<int32_t>(row.turnSpeed[level] * speed * 65536.0f * 0.0027777778f + 0.5f));
}

namespace {

// The power-up glows are tinted violet in colour mode 2.
void PowerGlow(int no, const FMATRIX* matrix) {
  if (CEffectBase* glow = Em014FollowEffect(no, matrix)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
  }
}

}  // namespace

void EmRoutineBeginPowerUp(TWorkRef<CWork>* aura, int auraNo, const FMATRIX* matrix, const FVECTOR& position, bool endWithParent) {
  // A linked aura marks the power-up as begun, so repeated calls do not stack effects or sounds.
  if (aura->GetLinked() != nullptr) return;
  CEffectBase* effect = Em014FollowEffect(auraNo, matrix);
  if (effect != nullptr && endWithParent) effect->mEndFlag = 1;
  *aura = effect;
  PowerGlow(220, matrix);
  gMseGrm.PlaySe3d(0, 90, position, 0, 0, 0);
}

void EmRoutineEndPowerUp(TWorkRef<CWork>* aura, const FMATRIX* matrix, const FVECTOR& position) {
  if (aura->GetLinked() == nullptr) return;
  // This also clears the reference, so the next call returns early and a later rise can start a
  // new aura.
  EmSubKillWork(aura);
  PowerGlow(233, matrix);
  gMseGrm.PlaySe3d(0, 92, position, 0, 0, 0);
}

bool EmRoutineOutsideRoom(const FVECTOR& pos) {
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  return grid != nullptr && !grid->IsInside(&pos, 1000.0f);
}
