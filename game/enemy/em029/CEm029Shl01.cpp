// Rolling balls.
#include "game/enemy/em029/CEm029Shl01.h"

#include "game/core/UtilityFunc.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"

namespace {
// Sets a ball behind and below the base point, heading opposite to the owner, and rolls it until
// it hits something or its time runs out. Move handles the hit first, then travel, then the ground
// test that picks the next velocity, and builds the matrix last so that collision and drawing use
// the new place.
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;
constexpr float kLateral[3] = {0.0f, 150.0f, -150.0f};
}  // namespace

void CEm029Shl01::Setup() {
  SetIdentity();
  if (!BeginModel(5, 6, 821)) return;
  const CEm029* owner = Owner();
  const int16_t ownerYaw = owner != nullptr ? static_cast<int16_t>(GetEnemyYaw(owner)) : 0;
  // Indices 0, 1 and 2 give the middle, +150 and -150; any other index falls back to the middle.
  const FVECTOR local{kLateral[mIndex >= 0 && mIndex < 3 ? mIndex : 0], -30.0f, -220.0f, 1.0f};
  FVECTOR offset{};
  EmSubRotateVecY(&offset, static_cast<float>(ownerYaw) * kTwoPi / 65536.0f, &local);
  const FVECTOR base = BasePoint();
  mPos = FVECTOR{base.x + offset.x, base.y + offset.y, base.z + offset.z, 1.0f};
  const float ownerForward = owner != nullptr ? EnemyMove(const_cast<CEm029*>(owner)).z : 0.0f;
  // This forward speed lasts until the first ground contact, where Move replaces it with 20.
  Velocity().z = ownerForward <= 15.0f ? 10.0f : 5.0f;
  const int16_t yaw = static_cast<int16_t>(ownerYaw - 0x8000);
  Rotation() = FVECTOR{0.0f, static_cast<float>(yaw) * kTwoPi / 65536.0f, 0.0f, 1.0f};
  SetWorld(1.0f);
  SetupSphere(7, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 70.0f, 0x30441, 0);
  mState = 0;
}

void CEm029Shl01::Move() {
  CEm029* owner = CheckOwner();
  if (owner == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  FollowBrightDraw(owner);
  if (mState == 0) {
    mTimer = 600.0f;
    mState = 1;
  }
  // Testing for state 1 lets the burst happen once; the ball keeps rolling for the 30 frames that
  // remain.
  if (mState == 1 && (HitFlags() & 0x31001) != 0) {
    mEffect.Kill();
    UtilPlayEnemySe(75, &mPos, EM029_ENEMY_ID, 0, 1);
    CEffectBase::Create(3, 822, &mTransform.matrix, kRate);
    mTimer = 30.0f;
    mState = 2;
  }
  if (TimeUp()) return;
  // The roll is taken out before the move and put back afterwards, so that the spin does not tilt
  // the direction of travel.
  Rotation().x = 0.0f;
  EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
  // 3641 units is about 20 degrees, so a full roll takes about 18 frames at a work speed of 1, and
  // the 16-bit cast wraps it.
  mRollAngle = static_cast<int16_t>(mRollAngle + static_cast<int32_t>(mSpeed * 3641.0f));
  Rotation().x = static_cast<float>(mRollAngle) * kTwoPi / 65536.0f;
  if (EmSubSnapToGround(this, 80.0f)) {
    Velocity().z = 20.0f;
    Velocity().y = (mType & 0x80) != 0 ? 15.0f : 0.0f;
  } else {
    EmSubAddClampMin(&Velocity().y, -0.4f * mSpeed, -30.0f);
  }
  SetWorld(1.0f);
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}
