// Ground blasts and shock spheres.
#include "game/enemy/em029/CEm029Shl03.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// One class plays several parts, chosen by its type. Types 0 to 3 are spawners without a volume
// that wait on a timer and create children; a blast is a standing cylinder whose size changes over
// time; a sphere travels and ends when its life runs out. Em029Spawn runs a child's Setup before
// returning it, so Child and Sphere write position, heading, speed and life afterwards, over the
// values Setup cleared. The children first build their world matrix in Move, once those values are
// in place.
constexpr const char* kSource = "game/CEm029Shl03";
constexpr float kTwoPi = 6.2831855f;

const CPlayer* Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

float Radians(int angle) { return static_cast<float>(angle) * kTwoPi / 65536.0f; }

// `local` turned by the yaw, added to `at`.
FVECTOR Around(const FVECTOR& at, float x, float z, int16_t yaw) {
  const FVECTOR local{x, 0.0f, z, 1.0f};
  FVECTOR turned{};
  EmSubRotateVecY(&turned, Radians(yaw), &local);
  return FVECTOR{at.x + turned.x, at.y, at.z + turned.z, 1.0f};
}

}  // namespace

void CEm029Shl03::Setup() {
  SetIdentity();
  Rotation() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mEffect.Clear();
  mTimer = mLife = mSeCount = 0.0f;
  mTurnRate = 0;
  mSecondEffect = 0;
  const CEm029* owner = Owner();
  switch (mType) {
    case 0:
    case 1:
    case 2:
    case 3:
      mPos = BasePoint();
      if (owner != nullptr) {
        Rotation() = EnemyRotation(const_cast<CEm029*>(owner));
        // The owner's height is kept for the children, which are placed at it whatever the height
        // of the spot they are aimed at.
        mBaseHeight = owner->mPos.y;
      }
      break;
    case EM029_SHL03_BLAST: {
      // A cylinder: after its centre the first size 500 (height) and the second 150 (radius).
      mColList[0] = 1;
      mColList[1] = 0;
      mColList[2] = mColList[3] = 0;
      std::memset(mColShape, 0, sizeof(mColShape));
      mColShape[0] = COLLISION_KIND_CYLINDER;
      const float values[6] = {0.0f, 0.0f, 0.0f, 1.0f, 500.0f, 150.0f};
      std::memcpy(mColShape + 16, values, sizeof(values));
      mCollision.Init(mColList, sizeof(mColList), mColShape, sizeof(mColShape), 3, kEm029AttackStatus, 9, this,
                      nullptr);
      mCollision.mHitMask = 0x40;
      mCollision.SetAttackStatus(4);
      mCollision.NewAttackNo();
      mColMatrix[0] = &mTransform.matrix;
      mCollision.SetCollision(0, -1, mColMatrix, 1);
      break;
    }
    case EM029_SHL03_SPHERE:
      SetupSphere(5, FVECTOR{0.0f, 150.0f, 0.0f, 1.0f}, 170.0f, 0x30440, 5);
      break;
    case EM029_SHL03_NONE:
      break;
    default:
      KernelAssert(false, "false", kSource, 107);
      break;
  }
  mState = 0;
}

// Sizes are floats stored from byte 32 of the shape, after the centre: for a blast, size 0 at byte
// 32 is the height and size 1 at byte 36 the radius.
float CEm029Shl03::Size(int n) const {
  float v = 0.0f;
  std::memcpy(&v, mColShape + 32 + 4 * n, 4);
  return v;
}

void CEm029Shl03::SetSize(int n, float value) { std::memcpy(mColShape + 32 + 4 * n, &value, 4); }

CEm029Shl03* CEm029Shl03::Child(int type, int index, float x, float z) {
  CEm029Shl03* child = Em029Spawn<CEm029Shl03>(Owner(), mpBase, type, index);
  if (child == nullptr) return nullptr;
  // Children come from the spawner's record and package.
  child->mCreateData = mCreateData;
  child->mpPackageRec = mpPackageRec;
  child->mPackageSize = mPackageSize;
  child->mPos = FVECTOR{x, mBaseHeight, z, 1.0f};
  child->mBaseHeight = mBaseHeight;
  return child;
}

// Only x and z of the given place are used; the height comes from the spawner. The result is null
// when no child could be made, so test it before setting anything more.
CEm029Shl03* CEm029Shl03::Sphere(int index, const FVECTOR& at, int16_t yaw, float speed, float life) {
  CEm029Shl03* sphere = Child(EM029_SHL03_SPHERE, index, at.x, at.z);
  if (sphere == nullptr) return nullptr;
  sphere->Rotation() = FVECTOR{0.0f, Radians(yaw), 0.0f, 1.0f};
  sphere->Velocity() = FVECTOR{0.0f, 0.0f, speed, 1.0f};
  sphere->mLife = life;
  return sphere;
}

void CEm029Shl03::Move() {
  CEm029* owner = CheckOwner();
  if (owner == nullptr) return;
  UpdateSpeed();
  DropDeadEffects();
  switch (mType) {
    case 0:
    case 1:
    case 2:
    case 3:
      MoveSpawner(owner);
      break;
    case EM029_SHL03_BLAST:
      MoveBlast();
      break;
    case EM029_SHL03_SPHERE:
      MoveSphere();
      break;
    case EM029_SHL03_NONE:
      break;
    default:
      KernelAssert(false, "false", kSource, 218);
      break;
  }
}

void CEm029Shl03::MoveSpawner(CEm029* owner) {
  const int16_t yaw = static_cast<int16_t>(GetEnemyYaw(this));
  if (mState == 0) {
    // A blast marks the spawner's own place at once, and the spheres or the second blast follow
    // when the timer runs out.
    Child(EM029_SHL03_BLAST, mType == 3 ? 0 : mType, mPos.x, mPos.z);
    mTimer = mType == 3 ? 15.0f : 30.0f;
    if (mType == 2) {
      const CPlayer* player = Player();
      // The player's place is fixed now, 30 frames before the spheres appear, so a player who
      // keeps moving can leave the meeting point.
      mTargetPos = player != nullptr ? player->mPos : mPos;
    }
    mState = 1;
    return;
  }
  if (!EmSubCountDown(mSpeed, &mTimer)) return;
  switch (mType) {
    case 0:
      Sphere(0, Around(mPos, -100.0f, 0.0f, yaw), yaw, 20.0f, 180.0f);
      Sphere(0, Around(mPos, 100.0f, 0.0f, yaw), yaw, 20.0f, 180.0f);
      RequestKill();
      break;
    case 1: {
      const int count = owner->mLevel == 0 ? 3 : 5;
      const int step = owner->mLevel == 0 ? 0x4000 : 0x2000;
      for (int k = 0; k < count; ++k) {
        // The fan is centred on the heading: three spheres at -90, 0 and +90 degrees at level 0,
        // or five from -90 to +90 in steps of 45 above it. Each starts 200 out along its own
        // angle.
        const int16_t angle = static_cast<int16_t>(yaw - 0x4000 + k * step);
        float speed = 30.000002f;
        if (owner->mLevel > 2 && (gMtRandom.GetU32() & 1) != 0) speed *= 2.0f;
        if (CEm029Shl03* sphere = Sphere(1, Around(mPos, 0.0f, 200.0f, angle), angle, speed, 90.0f)) {
          // The turn rate has to be set after the sphere is made, because its Setup resets it to
          // 0.
          sphere->mTurnRate = owner->mLevel > 1 ? 182 : 0;
        }
      }
      RequestKill();
      break;
    }
    case 2:
      if (mState == 1) {
        for (int k = 0; k < 4; ++k) {
          const int16_t angle = static_cast<int16_t>(k * 0x4000);
          // Each sphere starts 1000 behind the target on its own heading, and 20 a frame for 50
          // frames covers exactly 1000, so all four meet there as their lives end. The spawner's
          // timer of 50 matches.
          Sphere(2, Around(mTargetPos, 0.0f, -1000.0f, angle), angle, 20.0f, 50.0f);
        }
        mTimer = 50.0f;
        mState = 2;
      } else {
        // The meeting point: a sphere without speed or life that only sounds.
        Sphere(2, mTargetPos, 0, 0.0f, 0.0f);
        RequestKill();
      }
      break;
    case 3:
      if (mState == 1) {
        // The spot is taken from the player now and then held for 60 frames while the effect shows
        // it; the second blast comes up there, not where the player has gone since.
        if (const CPlayer* player = Player()) mPos = player->mPos;
        mPos.w = 1.0f;
        SetWorld(1.0f);
        mEffect = FollowWorld(3, 234);
        mTimer = 60.0f;
        mState = 2;
      } else {
        Child(EM029_SHL03_BLAST, 3, mPos.x, mPos.z);
        RequestKill();
      }
      break;
    default:
      break;
  }
}

void CEm029Shl03::MoveBlast() {
  if (mState == 0) {
    UtilPlayEnemySe(76, &mPos, EM029_ENEMY_ID, 0, 1);
    SetWorld(1.0f);
    mEffect = FollowWorld(3, 234);
    if (mEffect.IsEmpty()) {
      RequestKill();
      return;
    }
    mTimer = 60.0f;
    mSecondEffect = 0;
    mState = 1;
  }
  // The timer runs down from 60 and drives the stages. The second effect starts once it is below
  // 57, and its flag keeps that from happening twice.
  if (mState >= 1 && mSecondEffect == 0 && mTimer < 57.0f) {
    mEffect = FollowWorld(3, 879);
    mSecondEffect = 1;
    mState = 2;
  }
  if (mState == 2 && mTimer <= 52.0f) {
    // The radius changes by a fixed amount per call, whatever the work speed. At a speed of 1 it
    // goes from 150 to 140 at timer 52 and to 50 at 43, then is set to 100 at 42.
    SetSize(1, Size(1) - 10.0f);
    if (mTimer <= 42.0f) {
      SetSize(1, 100.0f);
      mState = 3;
    }
  }
  if (mState == 3 && mTimer < 42.0f) {
    // From here the cylinder spreads and sinks: at a work speed of 1, the call that sees timer 41
    // makes the radius 135 and the height 460.
    SetSize(1, Size(1) + 35.0f);
    SetSize(0, Size(0) - 40.0f);
  }
  if (TimeUp()) return;
  SetWorld(1.0f);
  // The window reads the timer after this frame's count-down.
  if (mTimer >= 32.0f && mTimer <= 52.0f) mCollision.Update(0, 1.0f);
}

void CEm029Shl03::MoveSphere() {
  if (mState == 0) {
    mSeCount = 0.0f;
    mState = 1;
  }
  if (mState == 1) {
    // The matrix is built before the effect is made, since on the first frame nothing has yet put
    // the sphere's position into it.
    SetWorld(1.0f);
    CEffectBase* effect = FollowWorld(3, 252);
    if (effect != nullptr) mEffect = effect;
    mTimer = 15.0f;
    mState = 2;
  }
  // Only the heading is turned, before the move, so the forward speed carries the sphere along the
  // new direction in the same frame.
  if (mTurnRate != 0) {
    int16_t yaw = static_cast<int16_t>(GetEnemyYaw(this));
    EmSubTurnToPlayer(&mPos, &yaw, mTurnRate);
    SetYaw16(yaw);
  }
  EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
  // Going back to state 1 starts a fresh effect on the next frame, so the trail is renewed about
  // every 15 frames for as long as the sphere lives.
  if (EmSubCountDown(mSpeed, &mTimer)) mState = 1;
  // The count starts at 0, so the sound plays on the first frame and then about every 20. It comes
  // before the life test so that a sphere without life is still heard.
  if (EmSubCountDown(mSpeed, &mSeCount)) {
    UtilPlayEnemySe(76, &mPos, EM029_ENEMY_ID, 0, 1);
    mSeCount = 20.0f;
  }
  if (EmSubCountDown(mSpeed, &mLife)) {
    RequestKill();
    return;
  }
  SetWorld(1.0f);
  mCollision.Update(0, 1.0f);
}
