// The segmented boss's spat ball.
#include "game/enemy/em023/CEm023Shl03.h"

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Shl04.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"

namespace {

// Runs a ball from the boss's muzzle to the floor. Create stores the shot's values, Setup places
// the ball and describes its four volumes, and Run then takes it through charging, flight and the
// burst by way of mStep[1]. Charge follows the owner's mShotMatrix until the hold time is up and
// then fixes mVelocity, so from then on Fly needs nothing from the owner to move the ball.
// Reaching the floor or running out of lifetime sets mStep[0] to 2, which hands over to EndStep.
// mTimer counts up during the charge and down during the end step.
constexpr uint32_t kRateBit = 0x10;
constexpr float kLifetime = 300.0f;
constexpr float kEndFrames = 90.0f;
constexpr float kFloor = 50.0f;
constexpr float kFanStep = 0.15f;
constexpr int kWaves = 2;  // waves -2..2

}  // namespace

CEm023Shl03* CEm023Shl03::Create(CEm023* owner, float holdFrames, float forwardFactor, float gravity, int phase,
                                 int levelIndex) {
  auto* ball = Em023MakeShell<CEm023Shl03>();
  if (ball == nullptr) return nullptr;
  ball->mHoldFrames = holdFrames;
  ball->mForwardFactor = forwardFactor;
  ball->mGravity = gravity;
  ball->Bind(owner, 0, 0, phase, levelIndex);
  return ball;
}

// Resets the whole matrix, position included, so callers must write the translation afterwards.
// The height difference is dropped to keep the ball's facing level. With no player it faces world
// +z, and with no owner it stays the identity.
void CEm023Shl03::Aim() {
  const CEm023* owner = Owner();
  Vu0UnitMatrix(&mMatrix);
  if (owner == nullptr) return;
  const FMATRIX& muzzle = owner->mShotMatrix;
  FVECTOR z{0.0f, 0.0f, 1.0f, 0.0f};
  if (const CPlayer* player = Em023Player()) {
    z = FVECTOR{player->mPos.x - muzzle.m[3][0], 0.0f, player->mPos.z - muzzle.m[3][2], 0.0f};
  }
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&mMatrix, &z, &up);
}

void CEm023Shl03::Setup() {
  const CEm023* owner = Owner();
  if (owner == nullptr) {
    KillSelf();
    return;
  }
  Aim();
  for (int i = 0; i < 3; ++i) mMatrix.m[3][i] = owner->mShotMatrix.m[3][i] + mMatrix.m[2][i] * 100.0f;
  if (!MakeTrail(0, 926, &mMatrix, 1)) {
    KillSelf();
    return;
  }
  mLifetime = kLifetime;
  // Volume 3 is armed while the ball charges, 0 and 1 when it is spat, and 2 when it bursts.
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 50.0f});
  SetShape(1, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
  SetShape(2, COLLISION_KIND_CYLINDER, {0.0f, 0.0f, 0.0f, 1.0f, 200.0f, 500.0f});
  SetShape(3, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 250.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_PUSH, 0);
  SetEntry(1, COLLISION_ENTRY_DEFENCE, 1);
  SetEntry(2, COLLISION_ENTRY_ATTACK, 2);
  SetEntry(3, COLLISION_ENTRY_ATTACK, 3);
  FinishSetup();
  mCollision.ReleaseAll();
  mCollision.Update(0, 1.0f);
}

void CEm023Shl03::Run() {
  if (!RunStart()) return;
  switch (mStep[1]) {
    case EM023_BALL_CHARGE_START: {
      mTimer = 0.0f;
      mStep[1] = EM023_BALL_CHARGE;
      mCollision.NewAttackNo();
      // The manager's own attribute for an enemy shell's attack.
      mCollision.mHitMask = 0;
      mCollision.SetAttackStatus(7);
      Arm(3, &mMatrix);
      Aim();
      const FMATRIX& muzzle = Owner()->mShotMatrix;
      for (int i = 0; i < 3; ++i) mMatrix.m[3][i] = muzzle.m[3][i] + muzzle.m[2][i] * mSpeed * 230.0f;
      break;
    }
    case EM023_BALL_CHARGE:
      Charge();
      break;
    case EM023_BALL_FLIGHT:
      Fly();
      break;
    default:
      break;
  }
  // The frame that ends the flight still enters the ball's volumes: the floor shock strikes at once.
  if (IsGone()) return;
  EndFrame();
}

void CEm023Shl03::Charge() {
  // Only a ball still at the muzzle depends on the boss's pose; once spat, Fly no longer checks
  // it.
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  CEm023* owner = Owner();
  mTimer += mSpeed;
  // With a hold of 60 and mSpeed 1, the first 59 calls keep the ball at the muzzle and the 60th
  // releases it.
  if (mTimer < mHoldFrames) {
    Aim();
    for (int i = 0; i < 3; ++i) mMatrix.m[3][i] = owner->mShotMatrix.m[3][i] + owner->mShotMatrix.m[2][i] * mSpeed * 230.0f;
    return;
  }
  mStep[1] = EM023_BALL_FLIGHT;
  // Spat with the head's movement of this frame and the head's forward axis times the factor.
  const CBone* bone = owner->GetBone(0);
  const FMATRIX* head = bone != nullptr ? bone->mpWorld : nullptr;
  for (int i = 0; i < 3; ++i) {
    const float forward = head != nullptr ? head->m[2][i] : owner->mShotMatrix.m[2][i];
    mVelocity[i] = owner->mMoveVec[i] + forward * mForwardFactor;
  }
  mVelocity.w = 0.0f;
  Attack(0x20041, 0, 0);
  Arm(0, &mMatrix);
  Arm(1, &mMatrix);
  PlaySe(40);
}

void CEm023Shl03::Fly() {
  // Velocity changes before position. With gravity 0.5, mSpeed 1 and no vertical speed at the
  // start, the ball drops 0.5 in the first frame and 1.0 in the second.
  mVelocity.y -= mGravity * mSpeed;
  for (int i = 0; i < 3; ++i) mMatrix.m[3][i] += mVelocity[i] * mSpeed;
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mVelocity.x, mVelocity.z)));
  if (mMatrix.m[3][1] >= kFloor) {
    mLifetime -= mSpeed;
    // Lifetime runs down only during flight. A ball that never meets the floor ends here without
    // waves or a shock.
    if (mLifetime < 0.0f) {
      mTimer = kEndFrames;
      mStep[0] = 2;
      EndTrail(0);
    }
    return;
  }
  // The height is clamped before the burst because each wave starts from a copy of this matrix.
  mMatrix.m[3][1] = kFloor;
  mTimer = kEndFrames;
  mStep[0] = 2;
  BurstOnFloor();
}

void CEm023Shl03::BurstOnFloor() {
  CEm023* owner = Owner();
  for (int k = -kWaves; k <= kWaves; ++k) {
    // Tilts the forward axis sideways by multiples of the ball's x axis. For k = 2 that is 0.3
    // sideways to 1 forward, about 17 degrees; k = 0 runs straight ahead.
    FVECTOR direction{mMatrix.m[2][0] + static_cast<float>(k) * kFanStep * mMatrix.m[0][0], mMatrix.m[2][1],
                      mMatrix.m[2][2] + static_cast<float>(k) * kFanStep * mMatrix.m[0][2], mMatrix.m[2][3]};
    FMATRIX wave = mMatrix;
    FVECTOR up{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
    Vu0AxisMatrixYZ(&wave, &up, &direction);
    // A wave that cannot be made is simply missing.
    CEm023Shl04::Create(k, owner, &wave, mPhase, mLevel);
  }
  FMATRIX scaled;
  Vu0UnitMatrix(&scaled);
  for (int i = 0; i < 3; ++i) scaled.m[i][i] = 5.0f;
  if (CEffectBase* flash = CEffectBase::Create(1, 1477, &scaled, kRateBit)) flash->SetParent(&scaled, &mMatrix, 1);
  EndTrail(0);
  PlaySe(46);
  mCollision.ReleaseAll();
  Attack(0x40, 6, 0);
  // The new attack number makes the shock a separate attack, so it can hit a player whom the
  // flying ball has already struck.
  mCollision.NewAttackNo();
  Arm(2, &mMatrix, 5);
}

void CEm023Shl03::EndStep() {
  // The ball lingers: its registered volumes keep their timers while it neither moves nor draws.
  if (OwnerLostOrDead()) {
    KillSelf();
    return;
  }
  mTimer -= mSpeed;
  mCollision.Update(0, 1.0f);
  if (mTimer < 0.0f) KillSelf();
}
