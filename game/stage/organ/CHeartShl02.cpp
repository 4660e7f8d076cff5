// The drain particle of the lungs.
#include "game/stage/organ/CHeartShl02.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/player/CPlayer.h"
#include "game/stage/organ/CStageSetLungs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Flies one particle from its spawn point to the drain target of its lungs. Create only stores the
// start values; the first Move runs Setup, which hangs two effects on matrices kept inside this
// object, and then Frame. Frame moves the position and rebuilds both matrices, and the effects
// follow through the pointers they were given. Arrival, spent life, or a missing effect or lungs
// leads to RequestKill, and OnKillRequest then ends the effects.
constexpr int kShellList = 9;
constexpr uint32_t kRateBits = 0x10;
constexpr float kRaise = 100.0f;
constexpr float kSpeedUp = 0.3f;
constexpr float kMaxSpeed = 50.0f;
constexpr float kMaxStep = 50.0f;

CPlayer* MainPlayer() {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

}  // namespace

CHeartShl02::CHeartShl02() = default;
CHeartShl02::~CHeartShl02() = default;

CHeartShl02* CHeartShl02::Create(const FVECTOR* position, CStageSetLungs* lungs) {
  CWorkPull pull;
  CHeartShl02* particle = pull.Start<CHeartShl02>(kShellList);
  // The particle is written to only after End has confirmed the pull.
  if (particle == nullptr || !pull.End()) return nullptr;
  particle->mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  particle->mLungs = CWorkRef::Of(lungs);
  particle->mScale = 2.0f;
  return particle;
}

void CHeartShl02::CalcMatrices() {
  Vu0UnitMatrix(&mMatrix);
  // Only x and y are scaled; the z axis keeps length 1.
  mMatrix.m[0][0] = mMatrix.m[1][1] = mScale;
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;

  FMATRIX scale;
  Vu0UnitMatrix(&scale);
  scale.m[0][0] = scale.m[1][1] = mScale;
  CPlayer* player = MainPlayer();
  CBone* root = player != nullptr ? player->GetFormRootBone() : nullptr;
  // Without a root bone matrix the marker falls back to the player's position, and without a
  // player to the origin.
  if (root != nullptr && root->mpWorld != nullptr) {
    Vu0MulMatrix(&mPlayerMatrix, root->mpWorld, &scale);
  } else {
    mPlayerMatrix = scale;
    if (player != nullptr) {
      mPlayerMatrix.m[3][0] = player->mPos.x;
      mPlayerMatrix.m[3][1] = player->mPos.y;
      mPlayerMatrix.m[3][2] = player->mPos.z;
    }
  }
}

void CHeartShl02::Setup() {
  mPos.y += kRaise;
  CalcMatrices();
  CEffectBase* effect = CEffectBase::Create(3, 921, &mMatrix, kRateBits);
  // The step stays 0 here, so Move skips Frame for a particle that failed to set up.
  if (effect == nullptr) {
    RequestKill();
    return;
  }
  effect->SetParent(nullptr, &mMatrix, 0);
  mEffect = CWorkRef::Of(effect);
  CEffectBase* marker = CEffectBase::Create(1, 185, &mPlayerMatrix, kRateBits);
  // The marker is optional: the particle flies on without it.
  if (marker != nullptr) {
    marker->SetParent(nullptr, &mPlayerMatrix, 0);
    marker->mEndFlag = 1;
    for (int i = 0; i < 3; ++i) marker->mOverrideColour[i] = 128;
    marker->mOverrideMode = 2;
    mPlayerEffect = CWorkRef::Of(marker);
  }
  mLife = HEART_DRAIN_LIFE;
  mStep[0] = 1;
}

void CHeartShl02::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      if (mStep[0] == 1) Frame();
      break;
    case 1:
      Frame();
      break;
    default:
      KernelAssert(false, "false", "game/CHeartShl02", __LINE__);
      break;
  }
}

void CHeartShl02::Frame() {
  UpdateSpeed();
  const float s = mSpeed;
  // Held by reference: removed lungs or effects are not read again.
  CEffectBase* effect = GetEffect();
  auto* lungs = static_cast<CStageSetLungs*>(mLungs.Get());
  // Without its lungs the particle has nowhere to go.
  if (effect == nullptr || effect->IsEnd() || lungs == nullptr) {
    RequestKill();
    return;
  }
  // Life falls by the work's speed, so 300 lasts about 300 frames at speed 1.
  mLife -= s;
  if (mLife < 0.0f) {
    RequestKill();
    return;
  }
  const FMATRIX* target = lungs->GetDrainTarget();
  FVECTOR toward{target->m[3][0] - mPos.x, target->m[3][1] - mPos.y, target->m[3][2] - mPos.z, 0.0f};
  const float distance = Vu0Length(&toward);
  // Leaving here below the reach also keeps the division by distance further down away from zero.
  if (distance < HEART_DRAIN_REACH) {
    lungs->OnDrainArrived();
    RequestKill();
    return;
  }
  mFlySpeed = std::min(mFlySpeed + kSpeedUp * s, kMaxSpeed);
  // The step is the square of the speed, capped at 50. At speed 1 the 23rd frame gives 6.9 x 6.9 =
  // 47.6 and the 24th would give 51.8, so the cap holds from then on.
  const float step = std::min(mFlySpeed * mFlySpeed, kMaxStep);
  for (int i = 0; i < 3; ++i) mPos[i] += toward[i] / distance * step * s;
  CalcMatrices();
}

CEffectBase* CHeartShl02::GetEffect() const { return static_cast<CEffectBase*>(mEffect.Get()); }

CEffectBase* CHeartShl02::GetPlayerEffect() const { return static_cast<CEffectBase*>(mPlayerEffect.Get()); }

void CHeartShl02::OnKillRequest() {
  // Both effects end with the particle and let go of its matrices, which go with it.
  for (CWorkRef* ref : {&mEffect, &mPlayerEffect}) {
    if (auto* effect = static_cast<CEffectBase*>(ref->Get())) {
      effect->mEndFlag = 1;
      effect->RequestKill();
    }
    ref->Clear();
  }
  // The range covers the whole object because both parent matrices are members of it.
  CEffectBase::DetachFollowers(this, sizeof *this);
}
