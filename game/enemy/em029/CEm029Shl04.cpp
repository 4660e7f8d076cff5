// The trap orbs: a homing orb that stops time and summons spikes, a growing orb, a chasing orb that
// signals the boss, and orbs rising out of the floor near the player.
#include "game/enemy/em029/CEm029Shl04.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em029/CEm029Shl00.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm029Shl04";
constexpr uint32_t kRate = 0x10;
constexpr float kTwoPi = 6.2831855f;
// Both attribute values that Setup gives the sphere, 0x31000 and 0x1000, contain this same bit.
constexpr uint32_t kTouchedPlayer = 0x1000;

// Where the rising orbs come up around the player, by the low four bits of a random number.
constexpr float kRiseOffsets[16][2] = {{300, -100}, {500, 500},   {-100, 300}, {300, 400},  {-200, 300}, {-300, 400},
                                       {100, 100},  {-500, 200},  {500, -300}, {400, -300}, {-100, -400}, {-300, 100},
                                       {100, -200}, {200, 100},   {-500, 300}, {-400, -100}};

// Null when there is no mediator yet or no main player, so callers test the result before they
// read a position.
CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// 65536 units make a full turn, so 16384 gives a quarter turn, about 1.5708.
float Radians(int angle) { return static_cast<float>(angle) * kTwoPi / 65536.0f; }
int16_t Angle16(float radians) { return static_cast<int16_t>(static_cast<int32_t>(radians * 65536.0f / kTwoPi)); }

}  // namespace

// Resets what all types share, then places the orb by type. Without an owner the orb's own
// position stands in for the boss's.
void CEm029Shl04::Setup() {
  SetIdentity();
  CEm029* owner = Owner();
  Rotation() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mEffect.Clear();
  mEffect2.Clear();
  mGroundPoint = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mShotNo = mShotNum = 0;
  mScale = mType == 2 ? 1.5f : 1.0f;
  // The sphere radius comes out as 50 for type 0, 75 for type 3 and 100 for types 1 and 2.
  float radius = 100.0f;
  if (mType == 0) radius *= 0.5f;
  if (mType == 3) radius *= 0.75f;
  const uint32_t attribute = mType == 0 || mType == 3 ? 0x31000u : 0x1000u;
  mRadius = radius;
  SetupSphere(4, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, radius, attribute, 0);
  const FVECTOR ownerPos = owner != nullptr ? owner->mPos : mPos;
  switch (mType) {
    case 0:
      mPos = ownerPos;
      mPos.y += 70.0f;
      if (owner != nullptr) Rotation() = owner->Rotation();
      // Ground height is taken once, here. PlaceGroundMarker later renews only x and z, so the
      // marker stays at this height however the orb climbs or dives.
      mGroundPoint.y = EmSubGetGroundHeight(this);
      break;
    case 1:
    case 2:
      mPos = ownerPos;
      if (mType == 2) mPos.y += 150.0f;
      if (owner != nullptr) Rotation() = owner->Rotation();
      break;
    case 3: {
      const CPlayer* player = Player();
      mPos = player != nullptr ? player->mPos : ownerPos;
      // Starts 150 below zero; MoveRising lifts it by 5 a call, so 60 calls bring it to 150.
      mPos.y = -150.0f;
      // The mask keeps the index within 0 to 15, exactly the rows of the table; a table of another
      // length needs another mask.
      const float* offset = kRiseOffsets[gMtRandom.GetU32() & 15];
      mPos.x += offset[0];
      mPos.z += offset[1];
      mGroundPoint.y = 0.0f;
      // Must follow the offsets: the yaw runs from the shifted point to the player, and MoveRising
      // never turns the orb afterwards.
      if (player != nullptr) Rotation().y = Radians(UtilCalcRotYToTarget(&player->mPos, &mPos));
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  mPos.w = 1.0f;
  mState = 0;
  SetWorld(mType == 1 || mType == 2 ? mScale : 0.5f);
}

bool CEm029Shl04::Touched() const { return (HitFlags() & kTouchedPlayer) != 0; }

// False without a player or when the stop did not start. Only MoveHoming acts on the result; the
// growing and rising orbs carry on either way.
bool CEm029Shl04::StopTime(float timer) {
  CPlayer* player = Player();
  if (player == nullptr) return false;
  return player->mTimeControl.Start(TIME_CONTROL_STOP, &player->mPos, 60.0f, timer, Owner(), false);
}

// Moves the marker under the orb. Only the translation row is filled in, so the marker stays
// upright and unscaled whatever the orb's rotation.
void CEm029Shl04::PlaceGroundMarker() {
  mGroundPoint.x = mPos.x;
  mGroundPoint.z = mPos.z;
  Vu0UnitMatrix(&mGroundMatrix);
  mGroundMatrix.m[3][0] = mGroundPoint.x;
  mGroundMatrix.m[3][1] = mGroundPoint.y;
  mGroundMatrix.m[3][2] = mGroundPoint.z;
}

CEffectBase* CEm029Shl04::GroundMarker() {
  CEffectBase* effect = CEffectBase::Create(2, 353, nullptr, kRate);
  // The effect is given the address of the member matrix, so callers run PlaceGroundMarker first
  // and the matrix has to live as long as the effect uses it.
  if (effect != nullptr) effect->SetParent(nullptr, &mGroundMatrix, 0);
  return effect;
}

void CEm029Shl04::KillEffects() {
  mEffect.Kill();
  mEffect2.Kill();
}

// Without an owner nothing more is done this frame. Each handler sets the world matrix and updates
// the collision itself, because the types differ in when they can be touched.
void CEm029Shl04::Move() {
  CEm029* owner = CheckOwner();
  if (owner == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  switch (mType) {
    case 0:
      MoveHoming(owner);
      break;
    case 1:
      MoveGrowing();
      break;
    case 2:
      MoveChasing(owner);
      break;
    case 3:
      MoveRising(owner);
      break;
    default:
      break;
  }
}

// States 0 to 3 are launch, homing, burst and the wait after it; 4 and 5 follow a catch and summon
// the spikes. The switch covers the first group, the block below it the second.
void CEm029Shl04::MoveHoming(CEm029* owner) {
  CPlayer* player = Player();
  const int32_t state = mState;  // a catch is handled from the next frame
  switch (state) {
    case 0:
      mEffect = FollowWorld(3, 641);
      PlaceGroundMarker();
      mEffect2 = GroundMarker();
      // Forward speed grows with the level up to a cap: 6 at level 0, 7 at level 1, 8 from level 2
      // on.
      Velocity() = FVECTOR{0.0f, 0.0f, std::min(static_cast<float>(owner->mLevel) + 6.0f, 8.0f), 1.0f};
      mTimer = 420.0f;
      mState = 1;
      [[fallthrough]];
    case 1: {
      if (Touched()) {
        // If the time stop does not start, the orb is removed at once and no spikes follow.
        if (!StopTime(90.0f)) {
          RequestKill();
          return;
        }
        mState = 4;
        break;
      }
      if (player != nullptr) {
        FVECTOR target = player->mPos;
        // Aims 150 above the player's position; MoveChasing uses the same height.
        target.y += 150.0f;
        FVECTOR dir{};
        EmSubGetDirAngle(&mPos, &target, &dir);
        int16_t pitch = Angle16(Rotation().x);
        int16_t yaw = static_cast<int16_t>(GetEnemyYaw(this));
        // The 16-bit casts wrap the differences to the shorter way round: from yaw 32000 to -32000
        // the raw -64000 becomes 1536.
        int16_t restPitch = static_cast<int16_t>(Angle16(dir.x) - pitch);
        int16_t restYaw = static_cast<int16_t>(Angle16(dir.y) - yaw);
        // At mSpeed 1 the step is 364 units, about 2 degrees, for pitch and 546, about 3 degrees,
        // for yaw, so the player can outturn the orb.
        UtilStepAngle(&pitch, &restPitch, static_cast<int16_t>(mSpeed * 364.0f));
        UtilStepAngle(&yaw, &restYaw, static_cast<int16_t>(mSpeed * 546.0f));
        Rotation().x = Radians(pitch);
        Rotation().y = Radians(yaw);
      }
      EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
      if (EmSubCountDown(mSpeed, &mTimer)) mState = 2;
      break;
    }
    case 2:
      // The time ran out without a catch. The volumes go first, so the orb cannot catch anyone
      // during the 30 frames that state 3 still waits.
      mCollision.ReleaseAll();
      KillEffects();
      CEffectBase::Create(3, 820, &mTransform.matrix, kRate);
      mTimer = 30.0f;
      mState = 3;
      break;
    case 3:
      if (TimeUp()) return;
      break;
    default:
      break;
  }
  if (state == 4) {
    // Caught: spikes while the time stop lasts.
    KillEffects();
    mShotNo = 0;
    // Higher levels bring more spikes and a shorter first wait. Later ones follow 10 apart, so at
    // level 3 and mSpeed 1 the seventh comes after about 25 + 6 * 10 = 85 frames.
    switch (owner->mLevel) {
      case 0:
        mShotNum = 4;
        mTimer = 60.0f;
        break;
      case 1:
      case 2:
        mShotNum = 6;
        mTimer = 45.0f;
        break;
      case 3:
        mShotNum = 7;
        mTimer = 25.0f;
        break;
      default:
        KernelAssert(false, "false", kSource, 340);
        break;
    }
    mState = 5;
  } else if (state == 5) {
    const CTimeControl* time = player != nullptr ? &player->mTimeControl : nullptr;
    // Spikes come only while the player's stop is spreading or covering. Any other state, or no
    // player, removes the orb even if spikes are left.
    const bool running = time != nullptr && time->GetType() == TIME_CONTROL_STOP &&
                         (time->GetState() == TIME_STATE_SPREAD || time->GetState() == TIME_STATE_COVER);
    if (!running) {
      RequestKill();
      return;
    }
    if (EmSubCountDown(mSpeed, &mTimer)) {
      // The spike's index is its number in the series, from 0 to mShotNum - 1.
      Em029Spawn<CEm029Shl00>(owner, nullptr, 0, mShotNo);
      ++mShotNo;
      if (mShotNo >= mShotNum) {
        RequestKill();
        return;
      }
      mTimer = 10.0f;
    }
  }
  // Matrix, marker and collision are renewed after the movement, so all three use this frame's
  // position.
  SetWorld(0.5f);
  PlaceGroundMarker();
  mCollision.Update(0, 1.0f);
}

void CEm029Shl04::MoveGrowing() {
  if (mState == 0) {
    mEffect = FollowWorld(3, 641);
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    mTimer = 120.0f;
    mState = 1;
  }
  // The state change and the released volumes make sure one orb asks for only one stop; it then
  // goes on growing until its time is up.
  if (mState == 1 && Touched()) {
    StopTime(240.0f);
    mCollision.ReleaseAll();
    mState = 2;
  }
  // Growth compounds with each call: 120 calls take the scale from 1 to about 7.6 and the radius
  // from 100 to about 760.
  mScale *= 1.017f;
  mRadius *= 1.017f;
  SetRadius(mRadius);
  if (TimeUp()) return;
  SetWorld(mScale);
  mCollision.Update(0, 1.0f);
}

void CEm029Shl04::MoveChasing(CEm029* owner) {
  if (mState == 0) {
    mTimer = 600.0f;
    mEffect = FollowWorld(3, 641);
    Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    mScale = 1.5f;
    mState = 1;
  }
  if (const CPlayer* player = Player()) {
    const FVECTOR target{player->mPos.x, player->mPos.y + 150.0f, player->mPos.z, 1.0f};
    // Each call covers 8 percent of what is left, so the orb is quick when far and slow when near:
    // 100 away it moves 8, then 7.36.
    mPos.x -= (mPos.x - target.x) * 0.08f;
    mPos.y -= (mPos.y - target.y) * 0.08f;
    mPos.z -= (mPos.z - target.z) * 0.08f;
  }
  if (Touched()) {
    // The only result of a touch is this flag on the boss; no time stop is started here.
    owner->mFlag |= EM029_FLAG_CHASE_HIT;
    RequestKill();
    return;
  }
  if (TimeUp()) return;
  SetWorld(mScale);
  mCollision.Update(0, 1.0f);
}

void CEm029Shl04::MoveRising(CEm029* owner) {
  bool collide = false;
  switch (mState) {
    case 0:
      // Staggers a group by index: index 0 does not wait, index 3 waits 15 frames.
      mTimer = static_cast<float>(mIndex) * 5.0f;
      mState = 1;
      [[fallthrough]];
    case 1:
      if (!EmSubCountDown(mSpeed, &mTimer)) break;
      mEffect = FollowWorld(3, 641);
      PlaceGroundMarker();
      mEffect2 = GroundMarker();
      Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      mTimer = 180.0f;
      mState = 2;
      break;
    case 2:
      mPos.y += 5.0f;
      // Once up, the 5 added above exceeds the limit again on each call, so this branch keeps
      // running: it holds the height and, above level 0, drives the orb forward.
      if (mPos.y > 150.0f) {
        mPos.y = 150.0f;
        if (owner->mLevel != 0) {
          // Speeds up by 0.25 per frame to level + 6: at level 2 the full speed of 8 takes 32
          // frames.
          EmSubAddClampMax(&Velocity().z, mSpeed * 0.25f, static_cast<float>(owner->mLevel) + 6.0f);
          EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
        }
      }
      if (Touched()) {
        StopTime(90.0f);
        mCollision.ReleaseAll();
        // Cuts the remaining time short so that the countdown below leads to the burst almost at
        // once.
        mTimer = 1.0f;
      }
      if (EmSubCountDown(mSpeed, &mTimer)) mState = 3;
      // Touchable once 60 frames of rising have passed, this frame's included.
      collide = mTimer < 120.0f;
      break;
    case 3:
      CEffectBase::Create(3, 820, &mTransform.matrix, kRate);
      mTimer = 30.0f;
      mState = 4;
      break;
    case 4:
      if (TimeUp()) return;
      break;
    default:
      break;
  }
  SetWorld(0.5f);
  PlaceGroundMarker();
  if (collide) mCollision.Update(0, 1.0f);
}
