/*
 * Keeps cursors over world positions: one with vitality pips for the current target, and one per
 * slot of a multi-lock. After a first call that only initialises, Move updates the option from the
 * L3 hold, then the target cursor, which depends on that option, then the multi-lock cursors. Both
 * kinds go through Place, which projects a position and scales by camera distance. The target
 * cursor is moved by its layout's root, the others by writing the world matrices of the model's
 * joints.
 */
#include "game/ui/hud/CUIDLockOnCursor.h"

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/world/IActor.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"

namespace {

constexpr char kSource[] = "game/CUIDLockOnCursor";
constexpr int kTextureChunk = 7;
constexpr int kTargetChunk = 8;
constexpr int kMultiChunk = 55;
constexpr int kFrontLevel = 5;
constexpr float kOptionHoldFrames = 180.0f;
constexpr float kPop = 4.0f;
constexpr float kPopStep = 0.2f;
// Screen units of the 2D view per projected line.
constexpr float kLineScale = -1.7142857f;

// Null without a game context or a main player, so callers have to test the result.
CPlayer* MainPlayer() {
  const CGameMediator* context = GetGameContext();
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

CUIDLockOnCursor* CUIDLockOnCursor::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDLockOnCursor* screen = pull.Start<CUIDLockOnCursor>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  if (!screen->Setup()) {
    KernelAssert(false, "false", kSource, 88);
    screen->RequestKill();
    return nullptr;
  }
  return screen;
}

bool CUIDLockOnCursor::Setup() {
  if (!mTarget.SetModel(mpFile, kTargetChunk, kTextureChunk, 255)) return false;
  mTarget.SetFrontLevel(kFrontLevel);
  if (!mMulti.SetModel(mpFile, kMultiChunk, kTextureChunk, 255)) return false;
  mMulti.SetFrontLevel(kFrontLevel);
  mMulti.mDraw.SetDrawBones(1);
  return true;
}

// The ends meet the constants without a jump. At 650 the sum is (350 / 700 + 1) * 0.5 = 0.75.
float CUIDLockOnCursor::DistanceScale(float distance) {
  if (distance < 300.0f) return 1.0f;
  if (distance > 1000.0f) return 0.5f;
  return ((700.0f - (distance - 300.0f)) / 700.0f + 1.0f) * 0.5f;
}

int CUIDLockOnCursor::PipParts(float ratio) {
  if (ratio > 0.75f) return 0b1110;
  if (ratio > 0.5f) return 0b1100;
  if (ratio > 0.25f) return 0b0100;
  return 0;
}

bool CUIDLockOnCursor::Place(const FVECTOR& position, CTransform* transform, float* scale) {
  IVECTOR screen;
  gAppli.WorldToScreen(&screen, &position);
  const CCamera* camera = gAppli.GetView().GetCamera();
  *scale = camera != nullptr ? DistanceScale(Vu0Distance(&camera->mEye, &position)) : 1.0f;
  // The scale has been written by now, so the caller receives it even when the point is rejected.
  if (screen.z < 0) return false;
  // Projected coordinates are centred on 2048. A point at (2148, 2148) becomes x 100 and y about
  // -171.4, as the line scale also reverses the sign.
  transform->SetTrans(static_cast<float>(screen.x - 2048), static_cast<float>(screen.y - 2048) * kLineScale, 0.0f);
  transform->SetRot(0.0f, 0.0f, 0.0f);
  transform->SetScale(*scale, *scale, *scale);
  transform->CalcMatrix(0);
  return true;
}

void CUIDLockOnCursor::Move() {
  switch (mStep[0]) {
    case 0:
      mTarget.ResetRoot();
      Vu0UnitMatrix(&mMultiRoot);
      mpCurrent = nullptr;
      mStep[0] = 1;
      return;
    case 1:
      break;
    default:
      return;
  }
  MoveOptionHold();
  MoveTarget();
  MoveMultiLock();
  UidRequestHudDraw(this);
}

// The timer runs down only while L3 stays down, and a release rearms it. mToggled limits a hold to
// one switch; without it the option would flip on every further call.
void CUIDLockOnCursor::MoveOptionHold() {
  if ((CPad::GetOnWithStick(0) & UID_PAD_L3) == 0) {
    mToggled = 0;
    mHoldTimer = kOptionHoldFrames;
    return;
  }
  mHoldTimer -= 1.0f;
  if (mHoldTimer < 0.0f && mToggled == 0) {
    gConfigData.lockOnCursor = gConfigData.lockOnCursor == 1 ? 0 : 1;
    mToggled = 1;
  }
}

void CUIDLockOnCursor::MoveTarget() {
  // Hiding comes first so that each early return below leaves no cursor on the screen.
  mTarget.GetModel()->HideAllParts();
  CPlayer* player = MainPlayer();
  if (gConfigData.lockOnCursor != 1 || player == nullptr || !player->IsLockOnHeld()) return;
  const CLockOnTarget* target = CLockOnTarget::GetCurrent(PL_MAIN, nullptr);
  if (target == nullptr || target->mpOwner == nullptr || Vu0IsOffScreen(&target->mPos, 0, 0) != 0) return;
  // The returns above do not clear mpCurrent, and it is set before Place can fail, so a non-null
  // value does not prove that a cursor is visible.
  mpCurrent = target->mpOwner;
  float scale = 1.0f;
  if (!Place(target->mPos, &mTarget.mRoot, &scale)) return;
  float hp = 0.0f;
  float hpMax = 0.0f;
  mpCurrent->GetHp(&hp);
  mpCurrent->GetHpMax(&hpMax);
  // An actor without vitality shows full pips; a maximum of 0 shows none.
  float ratio = 1.0f;
  if (hp >= 0.0f && hpMax >= 0.0f) ratio = hpMax > 0.0f ? hp / hpMax : 0.0f;
  CModel* model = mTarget.GetModel();
  model->ShowPart(0);
  model->ShowPart(4);
  const int pips = PipParts(ratio);
  for (int part = 1; part <= 3; ++part) {
    // The shift binds tighter than the mask. With pips 0b1100, part 1 tests 0 and parts 2 and 3
    // test 1.
    if (pips >> part & 1) model->ShowPart(part);
  }
}

void CUIDLockOnCursor::MoveMultiLock() {
  CPlayer* player = MainPlayer();
  int count = player != nullptr ? player->CountMultiLock() : 0;
  if (!KernelAssertMsg(count <= MULTI_LOCKON_CURSOR_MAX, "(LockNum <= MULTI_LOCKON_CURSOR_MAX)",
                       "MULTI_LOCKON_CURSOR_MAX Err.", kSource, __LINE__)) {
    count = MULTI_LOCKON_CURSOR_MAX;
  }
  CLockOnTarget* targets[MULTI_LOCKON_CURSOR_MAX] = {};
  FVECTOR positions[MULTI_LOCKON_CURSOR_MAX] = {};
  // Without a player the count is 0, and testing it here keeps the null pointer from being used.
  for (int i = 0; i < MULTI_LOCKON_CURSOR_MAX && count > 0; ++i) targets[i] = player->GetMultiTarget(i, &positions[i]);
  PlaceMultiLock(targets, positions, count);
}

void CUIDLockOnCursor::PlaceMultiLock(CLockOnTarget* const* targets, const FVECTOR* positions, int count) {
  CModel* model = mMulti.GetModel();
  model->HideAllParts();
  // The old slots are saved before clearing, because the pop below compares the two sets.
  for (int i = 0; i < MULTI_LOCKON_CURSOR_MAX; ++i) {
    mpPrevSlot[i] = mpSlot[i];
    mpSlot[i] = nullptr;
  }
  FMATRIX* worlds = model->GetWorldMatrices();
  const int joints = model->GetJointNum();
  float scale = 1.0f;
  int placed = 0;
  // Only targets really placed use up the count. With a count of 2 and targets in slots 0, 3 and
  // 5, an off-screen slot 0 still lets 3 and 5 be shown.
  for (int i = 0; i < MULTI_LOCKON_CURSOR_MAX && placed < count; ++i) {
    if (targets[i] == nullptr || Vu0IsOffScreen(&positions[i], 0, 0) != 0) continue;
    CTransform cursor;
    if (!Place(positions[i], &cursor, &scale)) continue;
    model->ShowPart(i);
    mpSlot[i] = targets[i];
    // Slot i owns joint i + 1; the test keeps the write inside the model's matrices.
    if (i + 1 < joints) worlds[i + 1] = cursor.mMatrix;
    ++placed;
  }
  for (int i = 0; i < MULTI_LOCKON_CURSOR_MAX; ++i) {
    if (mpSlot[i] == nullptr) continue;
    // A new target starts at 4.0, drops to 3.8 in the same call and reaches 1.0 after about
    // fifteen. A slot left empty for one frame, for instance by an off-screen target, pops again
    // when it returns.
    if (mpSlot[i] != mpPrevSlot[i]) mPop[i] = kPop;
    if (mPop[i] > 1.0f) mPop[i] -= kPopStep;
    if (mPop[i] < 1.0f) mPop[i] = 1.0f;
    if (i + 1 < joints) {
      const FVECTOR pop{scale * mPop[i], scale * mPop[i], mPop[i], 1.0f};
      Vu0ScaleMatrix(&worlds[i + 1], &worlds[i + 1], &pop);
    }
  }
}

void CUIDLockOnCursor::Draw() {
  mTarget.Draw();
  // The joint matrices already hold the screen positions, so the root is a unit matrix.
  mMulti.Draw(&mMultiRoot);
}

void CUIDLockOnCursor::OnExit() {
  mTarget.Release();
  mMulti.Release();
}
