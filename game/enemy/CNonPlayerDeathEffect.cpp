// The death ghosts of the simple enemies.
#include "game/enemy/CNonPlayerDeathEffect.h"

#include <algorithm>

#include "game/core/CLoadCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// A ghost model set up as the screen-texture copy: opaque, then the two texture settings. A model
// of more joints than the ghost has blocks is refused.
bool SetUpGhost(CDraw& draw, void* model, const SDeathEffectParam& p, CBone** joints, int blocks, float stx[2]) {
  if (model == nullptr || !draw.SetModel(model, p.textures, p.texturesSize)) return false;
  // The joint array passed in has only this many entries, 23 or 6 depending on the caller. A
  // larger model is released again before failing, so the draw object does not keep a model it
  // cannot pose.
  if (!KernelAssert(draw.GetModel()->GetJointNum() <= blocks, "joints <= blocks", "game/CNonPlayerDeathEffect",
                    __LINE__)) {
    draw.Release();
    return false;
  }
  draw.AttachMotion(p.motion, joints);
  draw.SetAlpha(128, 1);
  draw.BeginStx(1);
  stx[0] = 20.0f;
  stx[1] = 10.0f;
  draw.SetUvPair(stx[0], stx[1]);
  return true;
}

// Copies the owner's joint matrices into the ghost's joints; never more than either side holds.
void CopyJoints(CBone* const* to, int toCount, CBone* const* from, int fromCount, int wanted) {
  // The smallest of the three counts wins: with 20 wanted, 23 in the ghost and 15 in the owner,
  // joints 0 to 14 are copied and the rest keep their matrices. A negative count copies nothing.
  const int n = std::min({wanted, toCount, fromCount});
  for (int i = 0; i < n; ++i) {
    if (to[i] == nullptr || from == nullptr || from[i] == nullptr || to[i]->mpWorld == nullptr ||
        from[i]->mpWorld == nullptr) {
      continue;
    }
    *to[i]->mpWorld = *from[i]->mpWorld;
  }
}

// The -1 for a missing owner matches none of the ids tested in the Move methods, so their special
// cases drop out.
int OwnerId(const CNonPlayerDeath* owner) { return owner != nullptr ? owner->mId : -1; }

// The owner while its work is linked; null once it went.
CNonPlayerDeath* LinkedOwner(const SDeathEffectParam& param) { return param.owner.GetLinked(); }

// The joints are the owner's: copied while it is there, or always when no owner was given.
bool JointsReadable(const SDeathEffectParam& param) { return param.owner.IsEmpty() || LinkedOwner(param) != nullptr; }

// The model pointer is used unchecked, so callers must first make sure that a model is set.
void FadeParts(CDraw& draw, int alpha) {
  CModel* model = draw.GetModel();
  for (int part = 0; part < model->GetPartNum(); ++part) draw.SetPartAlpha(part, alpha, 1);
}

}  // namespace

void* CNonPlayerDeathEffect::PackageItem(void* package, uint32_t size, int n, uint32_t* itemSize) {
  // A negative n has to be refused before the cast, which would turn -1 into 4294967295.
  if (package == nullptr || n < 0) return nullptr;
  return ::PackageItem(package, size, static_cast<uint32_t>(n), itemSize);
}

CNonPlayerDeathEffect* CNonPlayerDeathEffect::Create(const SDeathEffectParam* param) {
  if (param == nullptr) return nullptr;
  CWorkPull pull;
  CNonPlayerDeathEffect* work = pull.Start<CNonPlayerDeathEffect>(ENEMY_WORK_LIST);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  pull.AllocBones(work->mpJoint, DEATH_EFFECT_JOINTS);
  if (!pull.End()) return nullptr;
  // This copies the struct but not what it points at: model, textures, motion and the joint array
  // must stay valid while the ghost uses them.
  work->mParam = *param;
  return work;
}

void CNonPlayerDeathEffect::Start() {
  if (!SetUpGhost(mDraw[0], mParam.model, mParam, mpJoint, DEATH_EFFECT_JOINTS, mStx)) {
    RequestKill();
    return;
  }
  // Moves that see 80 down to 65 leave the ghost opaque, which makes 16. Those that see 64 down to
  // 1 fade it, and the next one sees 0 and ends it.
  mTimer = 80.0f;
}

void CNonPlayerDeathEffect::Move() {
  if (mDraw[0].IsModelSet() == 0) return;
  int n = mDraw[0].GetModel()->GetJointNum();
  const int id = OwnerId(LinkedOwner(mParam));
  // For these ids the model's last joint is left out of the copy and keeps the ghost's own matrix.
  if (id == 8 || id == 12 || id == 25) --n;
  if (JointsReadable(mParam)) CopyJoints(mpJoint, DEATH_EFFECT_JOINTS, mParam.joints, mParam.jointCount, n);
  if (mTimer <= 64.0f) {
    if (mTimer <= 0.0f) {
      mDraw[0].GetModel()->HideAllParts();
      if (CNonPlayerDeath* owner = LinkedOwner(mParam)) owner->ForgetDeathWorks();
      RequestKill();
      return;
    }
    // The alpha falls by 2 a frame: 64 gives 128, 32 gives 64 and 1 gives 2.
    FadeParts(mDraw[0], std::min(static_cast<int>(2.0f * mTimer), 128));
  }
  mTimer -= 1.0f;
  if (!IsDrawRequested()) CWorkTrans::RequestDraw(this);
}

void CNonPlayerDeathEffect::OnExit() {
  // The draw object goes first, because AttachMotion gave it the joints that were set up with
  // these frames.
  mDraw[0].Release();
  mBoneFrames.Release();
}

void CNonPlayerDeathEffect::Draw() {
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  // The joints already hold the owner's world matrices, so a unit matrix is passed; any other
  // placement would be applied on top of them.
  if (mDraw[0].IsModelSet() != 0) mDraw[0].Draw(&unit);
}

CNonPlayerDeathEffect2* CNonPlayerDeathEffect2::Create(const SDeathEffectParam2* param) {
  if (param == nullptr) return nullptr;
  CWorkPull pull;
  CNonPlayerDeathEffect2* work = pull.Start<CNonPlayerDeathEffect2>(ENEMY_WORK_LIST);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  pull.AllocBones(work->mpJointA, DEATH_EFFECT_JOINTS);
  pull.AllocBones(work->mpJointB, DEATH_EFFECT2_JOINTS_B);
  if (!pull.End()) return nullptr;
  work->mParam = *param;
  // The extra matrix has no initialiser, and Move fills it only for owner id 24, so it starts as a
  // unit matrix for the others.
  Vu0UnitMatrix(&work->mExtraMatrix);
  return work;
}

void CNonPlayerDeathEffect2::Start() {
  float stxB[2];
  // Both ghosts share the textures and motion of the first parameter block; only model and joints
  // differ. The second is set up only if the first succeeded, and its texture pair is dropped.
  if (!SetUpGhost(mDraw[0], mParam.a.model, mParam.a, mpJointA, DEATH_EFFECT_JOINTS, mStx) ||
      !SetUpGhost(mDraw[1], mParam.modelB, mParam.a, mpJointB, DEATH_EFFECT2_JOINTS_B, stxB)) {
    RequestKill();
    return;
  }
  mTimer = 72.0f;
}

void CNonPlayerDeathEffect2::Move() {
  if (mDraw[0].IsModelSet() == 0 || mDraw[1].IsModelSet() == 0) return;
  const int id = OwnerId(LinkedOwner(mParam.a));
  int nA = mDraw[0].GetModel()->GetJointNum();
  if (id == 25) --nA;
  const bool readable = JointsReadable(mParam.a);
  if (readable) {
    CopyJoints(mpJointA, DEATH_EFFECT_JOINTS, mParam.a.joints, mParam.a.jointCount, nA);
    CopyJoints(mpJointB, DEATH_EFFECT2_JOINTS_B, mParam.jointsB, mParam.jointCountB, mDraw[1].GetModel()->GetJointNum());
  }
  if (readable && id == 24 && mParam.a.jointCount > 14 && mParam.a.joints[14] != nullptr && mParam.a.joints[14]->mpWorld != nullptr) {
    mExtraMatrix = *mParam.a.joints[14]->mpWorld;
  }
  if (mTimer <= 32.0f) {
    if (mTimer <= 0.0f) {
      mDraw[0].GetModel()->HideAllParts();
      mDraw[1].GetModel()->HideAllParts();
      if (CNonPlayerDeath* owner = LinkedOwner(mParam.a)) owner->ForgetDeathWorks();
      RequestKill();
      return;
    }
    // With 4 per frame the fade takes half as long as the single ghost's: 32 gives 128, 16 gives
    // 64 and 1 gives 4.
    const int alpha = std::min(static_cast<int>(4.0f * mTimer), 128);
    FadeParts(mDraw[0], alpha);
    FadeParts(mDraw[1], alpha);
  }
  mTimer -= 1.0f;
  if (!IsDrawRequested()) CWorkTrans::RequestDraw(this);
}

void CNonPlayerDeathEffect2::OnExit() {
  mDraw[1].Release();
  mDraw[0].Release();
  mBoneFrames.Release();
}

void CNonPlayerDeathEffect2::Draw() {
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  for (CDraw& draw : mDraw) {
    if (draw.IsModelSet() != 0) draw.Draw(&unit);
  }
}
