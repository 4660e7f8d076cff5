// The process of enemy id 35: hops toward the player, strikes at close range, circles in a leap
// and, after a number of moves, sinks into the floor to be replaced by a stronger member.
#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Drives id 35 through a table of routines run once per frame, each a small state machine on the
// sub-step. Process35 may cut the wait short with a strike, then runs the current routine; Think35
// picks the next move when the wait is granted leave. Hops and the leap end in a strike or a
// return to waiting, and their per-level numbers come from the tables below. The base argument of
// Em35Hop lets the single and the double hop share one implementation.
constexpr const char* kSource = "game/CEm017Process";

struct Hop {
  float vy;
  float vz;
  float dy;
};
// Indexed by level. At level 0 and normal speed the rise loses 0.1 of 4 per frame and peaks after
// about 40 frames, some 200 units forward at 5 per frame; level 3 needs about 20 frames for a
// similar distance.
constexpr Hop kStepHop[4] = {{4.0f, 5.0f, -0.1f}, {4.0f, 7.5f, -0.15f}, {4.0f, 7.5f, -0.15f}, {4.0f, 10.66f, -0.2f}};
constexpr Hop kDoubleHop[4] = {{4.0f, 10.0f, -0.2f}, {4.0f, 12.5f, -0.25f}, {4.0f, 12.5f, -0.25f}, {4.0f, 15.0f, -0.3f}};

struct Leap {
  float frames;
  float turn;
  float vy;
  float dy;
};
// Frames times degrees per frame is about half a circle at each level: 60 x 3 = 180, 52 x 3.5 =
// 182, 45 x 4 = 180. Change the two together to keep that arc.
constexpr Leap kLeap[4] = {
    {60.0f, 3.0f, 3.25f, -0.125f}, {52.0f, 3.5f, 3.25f, -0.135f}, {52.0f, 3.5f, 3.25f, -0.135f}, {45.0f, 4.0f, 3.25f, -0.155f}};

// The smallest single-precision float above 120.
constexpr float kLeapRadiusFloor = 120.0000076f;

// The position is the routine number, so entries cannot be reordered. RunTable reports a null slot
// instead of calling it.
constexpr CEm017::RoutineFn kRoutines[EM017_ROUTINES] = {
    &CEm017::ActWait,   nullptr, &CEm017::Em35Step, &CEm017::Em35Strike, &CEm017::Em35DoubleHop,
    nullptr,            &CEm017::ActPromote, &CEm017::Em35Leap, nullptr, nullptr,
    &CEm017::ActDropIn, nullptr, &CEm017::ActLaunch, &CEm017::ActKnockBack};

}  // namespace

// 0x4000 is a quarter of the 65536 units in a full turn. Without a player the answer is false, so
// no strike starts.
bool CEm017::Em35StrikeCone() const {
  const FVECTOR* player = PlayerPos();
  return player != nullptr && UtilCheckViewCone(player, &mPos, Yaw16(), 0x4000, 170.0f);
}

void CEm017::Process35() {
  if (mDormant == 0) {
    mDrawUV.Update(mSpeed);
    // The timer runs down only in the wait routine, and the cone is tested only once it has run
    // out.
    if (Routine() == 0 && EmSubCountDown(mSpeed, &mReactTimer) && Em35StrikeCone()) {
      mFlags |= EM017_FLAG_GUARD_OFF;
      ChangeRoutine(3);
      // The pause before the next such strike shrinks with the level, from 120 at level 0 to 60 at
      // level 3.
      mReactTimer = 120.0f - mLevel * 20.0f;
    }
  }
  RunTable(kRoutines, EM017_ROUTINES, kSource, 122);
  if (InGroupRoom() && mPos.z < 1950.0f) {
    mFlags &= ~EM017_FLAG_PASSIVE;
    // With the count at 0, the next think that allows promotion takes it at once.
    mPromoteCount = 0;
  }
  mSavedYaw = Yaw16();
}

// Promotion is tried first and counts down only while the group is small enough and the behaviour
// bit is set. Otherwise a step is chosen, which a 20 percent roll replaces with the leap when the
// player is within 300.
void CEm017::Think35() {
  const int limit = InGroupRoom() ? 17 : 8;
  CEnemySetCtrl* sets = EmEnemySets();
  const int members = sets != nullptr ? sets->CountEnemyFlag(EM017_STATUS_MEMBER) : 0;
  if (members <= limit && (mBehaviour & 2) != 0) {
    --mPromoteCount;
    if (mPromoteCount <= 0) {
      ChangeRoutine(6);
      return;
    }
  }
  ChangeRoutine(2);
  if ((mFlags & EM017_FLAG_PASSIVE) == 0 && PlayerNear(300.0f) && gMtRandom.GetFloat() * 100.0f < 20.0f) {
    ChangeRoutine(7);
  }
}

// Uses three sub-steps from base: start, rise, fall. It returns true only in the frame of landing,
// and the caller must then change routine or sub-step, or the fall would go on.
bool CEm017::Em35Hop(int base, float vy, float vz, float dy) {
  const int step = SubStep() - base;
  if (step == 0) {
    SetRoutineMotion(-1);
    Velocity() = FVECTOR{0.0f, vy, vz, 1.0f};
    SetSubStep(base + 1);
  }
  if (step <= 1) {
    if ((mFlags & EM017_FLAG_PASSIVE) == 0) TurnToPlayer(GetTurnStep());
    Velocity().y += dy * mSpeed;
    // The peak ends the forward motion, so the fall is straight down.
    if (!(Velocity().y > 0.0f)) {
      Velocity().z = 0.0f;
      SetSubStep(base + 2);
    }
    EmSubMoveVelocity(mSpeed, this, &Velocity(), 1);
    return false;
  }
  if (!FallStep()) return false;
  Land(5);
  Se(20);
  return true;
}

void CEm017::Em35Step() {
  mStatusFlags |= EM017_STATUS_BUSY;
  if (SubStep() > 2) {
    KernelAssert(false, "false", kSource, 247);
    return;
  }
  const Hop& hop = kStepHop[mLevel];
  if (Em35Hop(0, hop.vy, hop.vz, hop.dy)) ChangeRoutine(Em35StrikeCone() ? 3 : 0);
}

void CEm017::Em35DoubleHop() {
  mStatusFlags |= EM017_STATUS_BUSY;
  const Hop& hop = kDoubleHop[mLevel];
  if (SubStep() <= 2) {
    if (!Em35Hop(0, hop.vy, hop.vz, hop.dy)) return;
    if (Em35StrikeCone()) {
      ChangeRoutine(3);
    } else {
      // Sub-step 3 is the base of the second hop, which is skipped when the player is already in
      // reach.
      SetSubStep(3);
    }
  } else if (SubStep() <= 5) {
    if (Em35Hop(3, hop.vy, hop.vz, hop.dy)) ChangeRoutine(Em35StrikeCone() ? 3 : 0);
  } else {
    KernelAssert(false, "false", kSource, 371);
  }
}

void CEm017::Em35Strike() {
  // A strike begun by Process35 leaves the timer above 0, so the member is not marked busy and
  // takes no place from those the controller grants.
  if (!(mReactTimer > 0.0f)) mStatusFlags |= EM017_STATUS_BUSY;
  mStatusFlags |= EM017_STATUS_ATTACK;
  switch (SubStep()) {
    case 0:
      SetSubStep(1);
      // The wind-up before the motion starts is 40 frames at level 0 and 22 at level 3.
      mTimer = 40.0f - mLevel * 6.0f;
      [[fallthrough]];
    case 1:
      if (EmSubCountDown(mSpeed, &mTimer)) {
        SetRoutineMotion(-1);
        SetSubStep(2);
      }
      break;
    case 2:
      if (mCharTbl.IsEnd()) ChangeRoutine(0);
      break;
    default:
      KernelAssert(false, "false", kSource, 286);
      break;
  }
}

void CEm017::Em35Leap() {
  mStatusFlags |= EM017_STATUS_BUSY | EM017_STATUS_ATTACK;
  const Leap& leap = kLeap[mLevel];
  switch (SubStep()) {
    case 0: {
      SetRoutineMotion(3);
      const FVECTOR* player = PlayerPos();
      mTargetPos = player != nullptr ? *player : mPos;
      Velocity().y = leap.vy;
      Velocity().z = Vu0Distance(&mPos, &mTargetPos);  // the circle's radius
      const float dx = mTargetPos.x - mPos.x;
      const float dz = mTargetPos.z - mPos.z;
      mTurnYaw = dx != 0.0f || dz != 0.0f ? static_cast<int16_t>(Vu0Atan2Angle16(dx, dz)) : Yaw16();
      mTimer = leap.frames;
      SetSubStep(1);
      break;
    }
    case 1: {
      // Pulls a wide circle in by 10 per frame: 300 reaches 120 after 18 frames and stays there. A
      // start already at 120 or less keeps its radius.
      if (Velocity().z > kLeapRadiusFloor) Velocity().z -= 10.0f;
      const int16_t before = mTurnYaw;
      // Converts degrees to 65536ths of a turn, rounded: 3 degrees at normal speed become 546
      // units.
      mTurnYaw = static_cast<int16_t>(mTurnYaw + static_cast<int32_t>(leap.turn * mSpeed * 65536.0f / 360.0f + 0.5f));
      // The arm points back from the player, so the circle begins where the member already stands
      // and there is no jump.
      const FVECTOR arm{0.0f, 0.0f, -Velocity().z, 1.0f};
      FVECTOR offset{};
      EmSubRotateVecY(&offset, static_cast<float>(mTurnYaw) / ENEMY_YAW16_PER_RAD, &arm);
      mPos.x = mTargetPos.x + offset.x;
      mPos.z = mTargetPos.z + offset.z;
      mPos.y += Velocity().y * mSpeed;
      Velocity().y += leap.dy * mSpeed;
      int16_t yaw = Yaw16();
      // Faces the angle from before this frame's step; 2185 units are about 12 degrees.
      int16_t rest = static_cast<int16_t>(before - yaw);
      UtilStepAngle(&yaw, &rest, 2185);
      SetYaw16(yaw);
      if (EmSubCountDown(mSpeed, &mTimer) || BodyContact()) {
        Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        mTimer2 = 0.0f;
        SetSubStep(2);
      }
      break;
    }
    case 2:
      if (FallStep()) {
        ChangeRoutine(3);
        // Counts calls of the fall, so a drop that ends within the first four frames lands without
        // dust or sound.
        if (mTimer2 > 3.0f) {
          Land(5);
          Se(20);
        }
      }
      mTimer2 += 1.0f;
      break;
    default:
      KernelAssert(false, "false", kSource, 462);
      break;
  }
}
