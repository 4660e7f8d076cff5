// The segmented boss's falling column.
#include "game/enemy/em023/CEm023Shl01.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

// Forms a column on one arm of a segment, lowers it, and slides it along a line fixed at the
// moment it lands. Run takes mStep[1] through attach, hold, drop and slide. Drop swaps the trail
// effect and registers three volumes: the attack capsule, the defence sphere, and a probe that
// reports scenery. PostMove takes the collision correction into mPushOut, and a following Slide
// reads it to tell a wall from the floor, so the two must keep sharing that field.
constexpr const char* kSource = "game/CEm023Shl01";
constexpr uint32_t kRateBit = 0x10;
constexpr uint32_t kHitScenery = 0x20000;

// By level index (rows) and phase (columns).
constexpr float kHold[EM023_SHELL_LEVELS][EM023_SHELL_PHASES] = {{60, 60, 40}, {60, 50, 40}, {60, 50, 40}, {50, 50, 40},
                                                                 {30, 30, 30}, {30, 30, 30}, {10, 10, 10}};
// Extra hold time per body index, which spaces out the drops of successive segments.
constexpr float kStagger[EM023_SHELL_LEVELS][EM023_SHELL_PHASES] = {
    {40, 40, 30}, {40, 30, 30}, {30, 30, 30}, {30, 30, 20}, {30, 30, 20}, {30, 20, 20}, {20, 20, 20}};
constexpr float kLifetime = 300.0f;
constexpr float kWallLimit = 60.0f;
constexpr float kFloorLine = 500.0f;
constexpr float kProbeHeight = 200.0f;
constexpr float kDropSpeed = 10.0f;

}  // namespace

CEm023Shl01* CEm023Shl01::Create(int bodyIndex, int side, CEm023* owner, float slideSpeed, float lifetime, int phase,
                                 int levelIndex) {
  auto* column = Em023MakeShell<CEm023Shl01>();
  if (column == nullptr) return nullptr;
  column->mSide = side & 1;
  column->mSlideSpeed = slideSpeed;
  column->mLifetime = lifetime;
  column->Bind(owner, bodyIndex, bodyIndex, phase, levelIndex);
  return column;
}

void CEm023Shl01::Setup() {
  if (Owner() == nullptr) {
    KillSelf();
    return;
  }
  Vu0UnitMatrix(&mMatrix);
  FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  // The translation alone is taken from the arm, so the column stays upright however the joint is
  // turned.
  if (ArmPoint(mSide, 0.0f, &at)) Vu0SetMatrixTrans(&mMatrix, &at);
  if (!MakeTrail(0, 960, &mMatrix, 1)) {
    KillSelf();
    return;
  }
  mLifetime = kLifetime;
  // The capsule runs from the matrix origin to 1000 below it with radius 50; at a height of 500
  // its lower end reaches -500.
  SetShape(0, COLLISION_KIND_CAPSULE, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1000.0f, 0.0f, 1.0f, 50.0f});
  SetShape(1, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 50.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK, 0);
  SetEntry(1, COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 1);
  FinishSetup();
  mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mHumTime = 0.0f;
  mHumInterval = 10.0f;
}

void CEm023Shl01::Run() {
  const CEm023Body* body = Body();
  if (OwnerLostOrDead() || body == nullptr || body->mOnPath == 0) {
    KillSelf();
    return;
  }
  UpdateSpeed();
  // Tested before the sub-step, so a lifetime used up in Slide ends the column on the next frame.
  // Hold and Drop do not consume it.
  if (mLifetime < 0.0f) {
    PlaySe(46);
    KillSelf();
    return;
  }
  switch (mStep[1]) {
    case EM023_COLUMN_ATTACH: {
      mTimer = 0.0f;
      FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
      if (ArmPoint(mSide, 0.0f, &at)) Vu0SetMatrixTrans(&mMatrix, &at);
      mStep[1] = EM023_COLUMN_HOLD;
      break;
    }
    case EM023_COLUMN_HOLD:
      Hold();
      break;
    case EM023_COLUMN_DROP:
      Drop();
      break;
    case EM023_COLUMN_SLIDE:
      Slide();
      break;
    default:
      break;
  }
  // A sub-step may have removed the column; updating collisions or requesting a draw after that
  // must not happen.
  if (IsGone()) return;
  Vu0GetMatrixTrans(&mPos, &mMatrix);
  Hum(45);
  EndFrame();
}

void CEm023Shl01::Hold() {
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  mTimer += mSpeed;
  const float hold = kHold[mLevel][mPhase];
  FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  if (ArmPoint(mSide, std::min(mTimer / hold, 1.0f), &at)) Vu0SetMatrixTrans(&mMatrix, &at);
  // At level 0 and phase 2, segment 2 waits 2 x 30 + 40 = 100 speed units; after the first 40 the
  // column rests on the second joint.
  if (mTimer < static_cast<float>(mBodyIndex) * kStagger[mLevel][mPhase] + hold) return;
  mStep[1] = EM023_COLUMN_DROP;
  const CEm023Body* body = Body();
  // The segment is checked once more at release, so a broken one drops no column.
  if (body == nullptr || body->mHitPoint <= 0) {
    PlaySe(46);
    KillSelf();
  }
}

// The probe shares the column's x and z but keeps a fixed height; its radius of 50 makes it span
// heights 150 to 250.
void CEm023Shl01::PlaceProbe() {
  mProbe = mMatrix;
  mProbe.m[3][1] = kProbeHeight;
}

void CEm023Shl01::Drop() {
  mMatrix.m[3][1] -= kDropSpeed * mSpeed;
  // The test is strict: from height 700 at speed 1, twenty steps reach 500 and the twenty-first,
  // at 490, starts the slide.
  if (mMatrix.m[3][1] >= kFloorLine) return;
  // The probe needs its place before a volume is registered on it below.
  PlaceProbe();
  EndTrail(0);
  FMATRIX turned;
  Vu0UnitMatrix(&turned);
  Vu0RotMatrixZ(&turned, &turned, -std::numbers::pi_v<float> / 2.0f);
  CEffectBase* column = CEffectBase::Create(3, 444, &turned, kRateBit);
  if (column == nullptr) {
    KillSelf();
    return;
  }
  column->mEndFlag = 1;
  // Linked with its quarter turn kept: it hangs down along the capsule.
  column->SetParent(&turned, &mMatrix, 0);
  AdoptTrail(0, column);
  // The slide aims at where the player stands now and keeps that line.
  mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  if (const CPlayer* player = Em023Player()) {
    const float dx = player->mPos.x - mMatrix.m[3][0];
    const float dz = player->mPos.z - mMatrix.m[3][2];
    const float length = std::sqrt(dx * dx + dz * dz);
    // With the player 300 away in x and 400 in z, the length is 500, so a slide speed of 20 gives
    // (12, 0, 16). Directly above or below the player the velocity stays zero.
    if (length > 0.0f) mVelocity = FVECTOR{dx / length * mSlideSpeed, 0.0f, dz / length * mSlideSpeed, 0.0f};
  }
  // Each Attack call sets up the Arm call after it, so the pairs must stay together. The two calls
  // with status -1 keep status 1.
  Attack(0x40, 1, 1);
  mCollision.NewAttackNo();
  Arm(0, &mMatrix);
  Attack(1, -1, 1);
  Arm(1, &mMatrix);
  Attack(kHitScenery, -1, 1);
  Arm(1, &mProbe);
  mWallTime = 0.0f;
  mStep[1] = EM023_COLUMN_SLIDE;
}

void CEm023Shl01::Slide() {
  mLifetime -= mSpeed;
  for (int i = 0; i < 3; ++i) mMatrix.m[3][i] += mVelocity[i] * mSpeed;
  PlaceProbe();
  bool touched = false;
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    const CCollision* volume = mCollision.GetVolume(slot);
    // Entry 1 is registered twice, on the column and on the probe, so the parent matrix is what
    // tells the two volumes apart.
    if (volume != nullptr && volume->mpParentMatrix == &mProbe && (volume->mResult & kHitScenery) != 0) touched = true;
  }
  if (touched) {
    FVECTOR push = mPushOut;
    const float length = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
    // No push means there is nothing to classify, and dividing by the length would fail.
    if (length <= 0.0f) {
      mWallTime = 0.0f;
    } else {
      push.x /= length;
      push.z /= length;
      // A push that is mostly sideways is a wall; a push mostly upward is the floor.
      if (std::sqrt(push.x * push.x + push.z * push.z) > 0.8f) {
        // At speed 1 the count passes 60 on the 61st wall frame, and the 62nd removes the column.
        // A push of (4, 1, 0) has a sideways share of 0.97 and counts as wall; (3, 4, 0) has 0.6
        // and does not.
        if (mWallTime > kWallLimit) {
          KillSelf();
          return;
        }
        mWallTime += mSpeed;
      }
    }
  }
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mVelocity.x, mVelocity.z)));
}

void CEm023Shl01::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  // The height is stored although it is not applied below: Slide needs it to judge how sideways
  // the push is.
  mPushOut = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  // Held out of walls, never lifted.
  mMatrix.m[3][0] += mPushOut.x;
  mMatrix.m[3][2] += mPushOut.z;
}

void CEm023Shl01::OnKillRequest() {
  EndTrails();
  if (const CEm023* owner = Owner()) {
    KernelAssert(owner->mShlNum[EM023_LIST_SHL01] >= 0, "false", kSource, __LINE__);
  }
  // Bursting here gives the ends in Hold, Drop and Slide the same effect without repeating it
  // there.
  CEffectBase::Create(3, 828, &mMatrix, kRateBit);
  mCollision.ReleaseAll();
}
