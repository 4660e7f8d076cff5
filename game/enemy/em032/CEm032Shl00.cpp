// The swarm boss's rubble.
#include "game/enemy/em032/CEm032Shl00.h"

#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em032/CEm032.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Spawns rubble pieces that fly a random arc and burst below the floor. Create leaves a piece in
// step 0; the first Move runs Setup, which attaches the effect and draws random angles and speed,
// and later calls go to Run. Run moves the piece and calls Aim, which turns angles and speed into
// the velocity for the next step and rebuilds the matrix the effect follows.
constexpr const char* kSource = "game/CEm032Shl00";
constexpr float kDegree = 6.2831855f / 360.0f;

// Both -180 and 180 are left as they are.
float Wrap180(float degrees) {
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

}  // namespace

CEm032Shl00::CEm032Shl00() { Vu0UnitMatrix(&mMatrix); }

void CEm032Shl00::CreateN(const FMATRIX* matrix, int count) {
  if (matrix == nullptr) return;
  const FVECTOR at{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
  for (int i = 0; i < count; ++i) Create(at);
}

CEm032Shl00* CEm032Shl00::Create(const FVECTOR& position) {
  CWorkPull pull;
  CEm032Shl00* shell = pull.Start<CEm032Shl00>(EM032_SHELL_WORK_LIST);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mEffect.Clear();
  Vu0UnitMatrix(&shell->mMatrix);
  shell->mPos = position;
  shell->mPos.w = 1.0f;
  shell->mKind = ACTOR_KIND_ENEMY_SHELL;
  return shell;
}

void CEm032Shl00::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    default:
      KernelAssert(false, "false", kSource, 114);
      break;
  }
}

// Takes the first row of the rotation as the flight direction. mMatrix gets only the translation,
// so the effect follows the piece without turning.
void CEm032Shl00::Aim() {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  const FVECTOR r{0.0f, mYaw * kDegree, mPitch * kDegree, 0.0f};
  Vu0RotMatrix(&m, &m, &r);
  mVelocity = FVECTOR{m.m[0][0] * mFlySpeed, m.m[0][1] * mFlySpeed, m.m[0][2] * mFlySpeed, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0TransMatrix(&mMatrix, &mMatrix, &mPos);
}

void CEm032Shl00::Setup() {
  mStep[0] = 1;
  CEffectBase* effect = CEffectBase::Create(1, 472, nullptr, 16);
  mEffect = effect;
  if (effect == nullptr) {
    RequestKill();
    return;
  }
  effect->SetParent(nullptr, &mMatrix, 0);
  mFallSpeed = 0.0f;
  // Ranges: yaw -180 to 179, pitch 60 to 89, speed 30 to 34, all in whole numbers.
  mYaw = Wrap180(static_cast<float>(static_cast<int>(gMtRandom.GetU32() % 360)) - 180.0f);
  mPitch = Wrap180(static_cast<float>(gMtRandom.GetU32() % 30) + 60.0f);
  mFlySpeed = static_cast<float>(gMtRandom.GetU32() % 5) + 30.0f;
  mLife = 360.0f;
  Aim();
}

void CEm032Shl00::Run() {
  if (mEffect.IsOver()) {
    mEffect.Clear();
    RequestKill();
    return;
  }
  const float step = CWork::mSpeed;
  mLife -= step;
  if (mLife < 0.0f) {
    RequestKill();
    return;
  }
  // The floor test uses the position left by the previous step, so a piece that drops below the
  // floor bursts on its next Run.
  if (mPos.y >= EM032_GROUND) {
    mPos.x += step * mVelocity.x;
    mPos.z += step * mVelocity.z;
    mPos.y += step * mFallSpeed + step * mVelocity.y;
    // The fall is kept apart from mVelocity because Aim rebuilds that vector from the angles and
    // would wipe out anything added to it.
    mFallSpeed -= 0.8f * step;
    // Drag: at step 1 a speed of 30 becomes 29.91. The clamp stops it from turning negative and
    // reversing the flight.
    mFlySpeed = std::max(Vu0Length(&mVelocity) - 0.09f * step, 0.0f);
    Aim();
    return;
  }
  Vu0UnitMatrix(&mMatrix);
  Vu0TransMatrix(&mMatrix, &mMatrix, &mPos);
  CEffectBase::CreateLink(3, 326, &mMatrix, 1, 16);
  UtilPlayEnemySe(46, &mPos, EM032_ENEMY_ID, 0, 0);
  RequestKill();
}

void CEm032Shl00::OnKillRequest() {
  mEffect.Kill();
}
