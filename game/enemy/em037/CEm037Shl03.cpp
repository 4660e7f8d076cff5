// The final boss's body-contact volume.
#include "game/enemy/em037/CEm037Shl03.h"

#include "game/enemy/em037/CEm037.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {
// Keeps a contact sphere that either stays in place or is carried by the boss, and switches it on
// and off by mode. Arm and Disarm are the pair that do this, and mArmed makes repeated Arm calls
// harmless. Run places the matrix first, then decides on arming, and updates the collision last,
// so the check uses this call's position.
constexpr const char* kSource = "game/CEm037Shl03";
constexpr float kRadius[3] = {370.0f, 160.0f, 160.0f};
constexpr int kStatus[3] = {5, 6, 7};
constexpr float kRearm = 30.0f;
constexpr float kLift = 150.0f;
constexpr uint32_t kLanded = 0x40u;
}  // namespace

CEm037Shl03::CEm037Shl03() { Vu0UnitMatrix(&mMatrix); }

CEm037Shl03* CEm037Shl03::Create(CEm037* owner, const FMATRIX* m, float life, int mode) {
  CWorkPull pull;
  CEm037Shl03* shell = pull.Start<CEm037Shl03>(EM037_SHELL_WORK_LIST);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mBoss = owner;
  if (m != nullptr) shell->mMatrix = *m;
  // This lift serves the fixed mode 0; the riding modes copy the boss's matrix in Run and add it
  // again there.
  shell->mMatrix.m[3][1] += kLift;
  shell->mStartLife = life;
  shell->mMode = mode;
  return shell;
}

void CEm037Shl03::Setup() {
  mStep[0] = 1;
  if (mMode == 0) Effect(973, &mMatrix);
  mLife = mStartLife;
  // Mode 2 is left unarmed until Run sees the boss falling.
  if (mMode == 0 || mMode == 1) Arm();
}

void CEm037Shl03::Arm() {
  if (mArmed != 0) return;
  if (!KernelAssert(mMode >= 0 && mMode <= 2, "false", kSource, 267)) return;
  PutSphere(0, 1, 0, kRadius[mMode]);
  BindVolumes(1, kStatus[mMode]);
  CEm037Shell::Arm(0, -1, &mMatrix);
  mArmed = 1;
}

void CEm037Shl03::Disarm() {
  mCollision.ReleaseAll();
  // Clearing the flag lets a later Arm build the sphere again.
  mArmed = 0;
}

void CEm037Shl03::OnAttackGuarded(uint8_t code, const SAttackStatus*, IActor*) {
  CEm037* boss = Owner();
  // Only action 63 with codes 2, 3 or 4 resets the timer; other guarded hits have no effect here.
  if (boss != nullptr && boss->mActionNo == 63 && code >= 2 && code <= 4) boss->ResetRollTimer();
}

void CEm037Shl03::Run() {
  UpdateSpeed();
  CEm037* boss = Owner();
  // Mode 0 skips this block, so it stays where it was created and lasts its full life even if the
  // boss is gone.
  if (mMode != 0) {
    // A riding volume ends with its boss.
    if (boss == nullptr) {
      RequestKill();
      return;
    }
    mMatrix = boss->mBodyMatrix;
    mMatrix.m[3][1] += kLift;
  }
  mPos = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  if (mMode == 1) {
    if (mArmed != 0 && (HitWord() & kLanded) != 0) {
      Disarm();
      mRearmTimer = kRearm;
    }
    // The countdown starts in the same call as the hit. At speed 1 the timer goes from 30 to 29 at
    // once and the sphere is armed again in the 30th call, counting that one.
    if (mArmed == 0) {
      mRearmTimer -= mSpeed;
      if (mRearmTimer <= 0.0f) Arm();
    }
  } else if (mMode == 2) {
    // The boss cannot be null here, since the riding modes returned above without one. A vertical
    // speed of exactly 0 leaves the sphere as it was.
    if (boss->mVelocity.y < 0.0f) {
      Arm();
    } else if (boss->mVelocity.y > 0.0f) {
      Disarm();
    }
  }
  mCollision.Update(0, 1.0f);
  mLife -= mSpeed;
  if (mLife < 0.0f) RequestKill();
}

void CEm037Shl03::Move() {
  switch (mStep[0]) {
    case 0:
      Setup();
      // Running straight after Setup lets the volume act in its first call instead of one call
      // later.
      Run();
      break;
    case 1:
      Run();
      break;
    default:
      KernelAssert(false, "false", kSource, 97);
      break;
  }
}
