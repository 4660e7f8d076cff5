// The rotating blade cross of the final boss.
#include "game/enemy/em037/CEm037Shl07.h"

#include <cmath>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {
// Keeps one centre matrix for the cross and derives four arm matrices from it, each armed as a
// place of the same box volume. Setup waits out the start delay, then aims the centre, starts the
// effects and arms the boxes; Move spins the centre and rebuilds the arms from it; End leads to a
// short wait before removal. mTimer serves all three phases in turn: delay, life, final wait.
constexpr const char* kSource = "game/CEm037Shl07";
constexpr float kDeg = VU0_PI / 180.0f;
constexpr float kTilt = 5.0f;

// `m` turned about its own Y (angle applied before it), its position kept.
void TurnLocal(FMATRIX* m, float radians, int axis) {
  // Axis 0 turns about X and any other value about Y. The position is set aside so that only the
  // rotation rows change.
  const float keep[3] = {m->m[3][0], m->m[3][1], m->m[3][2]};
  FMATRIX r;
  Vu0UnitMatrix(&r);
  if (axis == 0) {
    Vu0RotMatrixX(&r, &r, radians);
  } else {
    Vu0RotMatrixY(&r, &r, radians);
  }
  m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
  FMATRIX out;
  Vu0MulMatrix(&out, m, &r);
  *m = out;
  m->m[3][0] = keep[0];
  m->m[3][1] = keep[1];
  m->m[3][2] = keep[2];
  m->m[3][3] = 1.0f;
}
}  // namespace

CEm037Shl07::CEm037Shl07() {
  Vu0UnitMatrix(&mMatrix);
  for (FMATRIX& a : mArm) Vu0UnitMatrix(&a);
}

CEm037Shl07* CEm037Shl07::Create(CEm037* owner, float life, float spinRate, float startDelay) {
  CWorkPull pull;
  CEm037Shl07* blade = pull.Start<CEm037Shl07>(EM037_SHELL_WORK_LIST);
  if (blade == nullptr || !pull.End()) return nullptr;
  blade->mBoss = owner;
  blade->mLife = life;
  blade->mSpinRate = spinRate;
  blade->mTimer = blade->mStartDelay = startDelay;
  return blade;
}

void CEm037Shl07::PreMove() {
  CEm037Shell::PreMove();
  if (mGlow.IsOver()) mGlow.Clear();
}

void CEm037Shl07::BuildArms() {
  mArm[0] = mMatrix;
  for (int i = 1; i < 4; ++i) {
    // Each arm starts from the one before, so the turns add up to 0, 90, 180 and 270 degrees from
    // the centre matrix.
    mArm[i] = mArm[i - 1];
    TurnLocal(&mArm[i], 90.0f * kDeg, 1);
  }
}

void CEm037Shl07::Setup() {
  CEm037* boss = Owner();
  if (boss == nullptr) {
    RequestKill();
    return;
  }
  mTimer -= mSpeed;
  if (!(mTimer < 0.0f)) return;
  mTimer = mLife;
  // The effects are given the address of mMatrix, a member that stays in place while the blade
  // lives, so it can be aimed after they are attached.
  if (CEffectBase* e = Effect(1017, nullptr)) e->SetParent(nullptr, &mMatrix, 0);
  CEffectBase* glow = Effect(1016, nullptr);
  mGlow = glow;
  if (glow != nullptr) glow->SetParent(nullptr, &mMatrix, 0);
  mStep[0] = 1;
  // Aimed with Y up at the player from the boss, then turned by 45 degrees.
  mMatrix = boss->mBodyMatrix;
  FVECTOR player{};
  // If no player position is available, the cross keeps the boss's own facing before the 45 degree
  // turn.
  if (Em037PlayerPos(&player)) Em037FaceHorizontally(&mMatrix, player);
  TurnLocal(&mMatrix, 45.0f * kDeg, 1);
  BuildArms();
  Sound(55, boss->BodyPos());
  PutBox(0, 4, 600.0f, 1000.0f, 70.0f);
  BindVolumes(1, 0);
  mCollision.mPushWeight = 13;  // a body nothing shoves: what it meets gives way by the whole overlap
  // Every arm passes the address of its own matrix, which is why BuildArms writes into mArm in
  // place.
  for (FMATRIX& a : mArm) Arm(0, -1, &a);
  if (CEm037Ball* ball = boss->mBall.Get()) ball->FaceTarget(100000.0f);
}

void CEm037Shl07::End() {
  mStep[0] = 2;
  // Without a glow there is nothing to wind down. When the life has run out, mTimer is already
  // below zero and the next Move removes the blade.
  if (!mGlow.IsEmpty()) {
    Effect(1018, &mMatrix);
    mTimer = 5.0f;
    Sound(56, FVECTOR{3500.0f, 500.0f, 3500.0f, 1.0f});
  }
}

void CEm037Shl07::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1: {
      // The spin rate is in degrees a frame: a rate of 0.5 at speed 1 gives a quarter turn in 180
      // frames.
      TurnLocal(&mMatrix, mSpinRate * mSpeed * kDeg, 1);
      CEm037* boss = Owner();
      mTimer -= mSpeed;
      if (boss != nullptr && boss->mThinkLock != 0) {
        End();
        break;
      }
      if (mTimer < 0.0f || boss == nullptr) End();
      BuildArms();
      const float tilt = (mSpinRate > 0.0f ? -kTilt : kTilt) * kDeg;
      // The tilt goes on after BuildArms has made the arms anew from the untilted centre, so it
      // stays at 5 degrees instead of growing each frame.
      for (FMATRIX& a : mArm) TurnLocal(&a, tilt, 0);
      mCollision.Update(0, 1.0f);
      break;
    }
    case 2:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        mGlow.Kill();
        RequestKill();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 102);
      break;
  }
}
