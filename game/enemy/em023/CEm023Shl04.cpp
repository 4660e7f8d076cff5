// The floor wave of the segmented boss's spat ball.
#include "game/enemy/em023/CEm023Shl04.h"

#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "high/effect/CEffectBase.h"
#include "low/LittleEndian.h"

namespace {

// Drives one wave along the floor. Create copies the start matrix, Setup builds the sphere, and
// Run spends two frames on its first steps before RunOn moves the wave every frame. The direction
// comes from the matrix's z axis, and PostMove adds the collision push-out afterwards. When the
// lifetime runs out, mStep[0] moves on to the end step.
constexpr uint32_t kRateBit = 0x10;
constexpr float kLifetime = 300.0f;
constexpr float kArmFrames = 10.0f;
constexpr float kHumInterval = 10.0f;

// Run speed by level index (the same in every phase).
constexpr float kRunSpeed[EM023_SHELL_LEVELS] = {50, 50, 50, 50, 50, 50, 60};

}  // namespace

CEm023Shl04* CEm023Shl04::Create(int waveIndex, CEm023* owner, const FMATRIX* matrix, int phase, int levelIndex) {
  auto* wave = Em023MakeShell<CEm023Shl04>();
  if (wave == nullptr) return nullptr;
  if (matrix != nullptr) wave->mMatrix = *matrix;
  // The wave number, -2 to 2 from the ball, travels in the body index slot, so mBodyIndex does not
  // name a segment here.
  wave->Bind(owner, waveIndex, -1, phase, levelIndex);
  return wave;
}

void CEm023Shl04::Setup() {
  if (Owner() == nullptr || !MakeTrail(0, 908, &mMatrix, 0)) {
    KillSelf();
    return;
  }
  mLifetime = kLifetime;
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 200.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0);
  FinishSetup();
}

void CEm023Shl04::Run() {
  if (!RunStart()) return;
  switch (mStep[1]) {
    case 0:
      mTimer = 0.0f;
      mStep[1] = 1;
      break;
    case 1:
      mStep[1] = 2;
      mRunSpeed = kRunSpeed[mLevel];
      mArmTime = kArmFrames;
      mHumTime = 0.0f;
      mHumInterval = kHumInterval;
      mArmed = 0;
      break;
    case 2:
      RunOn();
      break;
    default:
      break;
  }
  EndFrame();
}

void CEm023Shl04::RunOn() {
  mArmTime -= mSpeed;
  // mArmed makes this happen once. At mSpeed 1 the timer goes from 10 to below 0 on the 11th call.
  if (mArmed == 0 && mArmTime < 0.0f) {
    Attack(0x20040, 3, 0);
    mCollision.NewAttackNo();
    Arm(0, &mMatrix);
    mArmed = 1;
  }
  // The wave sinks to the floor and runs along it.
  const float step = mRunSpeed * mSpeed;
  // Step and lifetime both scale with mSpeed, so slowed time does not shorten the path. A wave
  // born at height 50 with step 50 is on the floor after one call.
  mMatrix.m[3][0] += mMatrix.m[2][0] * step;
  mMatrix.m[3][1] = std::max(mMatrix.m[3][1] - step, 0.0f);
  mMatrix.m[3][2] += mMatrix.m[2][2] * step;
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mMatrix.m[2][0], mMatrix.m[2][2])));
  mLifetime -= mSpeed;
  if (mLifetime < 0.0f) {
    CEffectBase::Create(3, 828, &mMatrix, kRateBit);
    WriteF32LE(mShapes + 32, 100.0f);
    mStep[0] = 2;
    return;
  }
  // Only the middle wave hums, so a fan of five does not play the sound five times.
  if (WaveIndex() == 0) Hum(41);
}

void CEm023Shl04::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  mPushOut = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  // Only the horizontal push is applied; the height stays under RunOn's control.
  mMatrix.m[3][0] += mPushOut.x;
  mMatrix.m[3][2] += mPushOut.z;
}
