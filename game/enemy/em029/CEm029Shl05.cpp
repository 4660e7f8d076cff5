// The outward wave: a large sphere that leaves the cart's bone away from the boss and slows down.
#include "game/enemy/em029/CEm029Shl05.h"

#include "game/core/UtilityFunc.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}  // namespace

void CEm029Shl05::Setup() {
  SetIdentity();
  mEffect = FollowWorld(2, 402);
  if (mEffect.IsEmpty()) {
    RequestKill();
    return;
  }
  Rotation() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 20.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, -1.0f, 1.0f};
  mPos = BasePoint();
  const CEm029* owner = Owner();
  // Away from the owner: the direction from the owner's position to the wave.
  const int16_t yaw = owner != nullptr ? UtilCalcRotYToTarget(&mPos, &owner->mPos) : 0;
  Rotation().y = static_cast<float>(yaw) * kTwoPi / 65536.0f;
  SetWorld(1.0f);
  SetupSphere(1, FVECTOR{0.0f, 180.0f, 0.0f, 1.0f}, 180.0f, 0x40, 6);
  mState = 0;
}

void CEm029Shl05::Move() {
  if (CheckOwner() == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  if (mState == 0) {
    mTimer = 60.0f;
    mState = 1;
  }
  if (mState == 1) {
    EmSubAddClampMin(&Velocity().z, EnemyAccel(this).z * mSpeed, 10.0f);
    EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
    mPos.w = 1.0f;
    if (TimeUp()) return;
  }
  SetWorld(0.7f);
  mCollision.Update(0, 1.0f);
}
