// The twin-blade fighter's attacks: the slashes, the charge and the leaping slam with the weapon
// power it spends, the rising strike, the plunge and the sword barrage, and the shells they launch.
// The pair's scripted runs are in CEm026Pair.cpp.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm026Shl01.h"
#include "game/enemy/EmSub.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"

namespace {

// Angles are 16-bit with 65536 units to a full turn, so 16384 units times this is a quarter turn,
// about 1.5708 radians.
constexpr float kRadPerUnit = 6.2831855f / 65536.0f;
constexpr FVECTOR kArenaCentre{2500.0f, 0.0f, 3000.0f, 1.0f};

// Going through the unsigned type gives a result from 0 up to one full turn. A yaw of -16384 reads
// as 49152, about 4.712 radians, which is the same direction.
float YawRad(int16_t yaw) { return static_cast<float>(static_cast<uint16_t>(yaw)) * kRadPerUnit; }

CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

CCollisionScr* Scenery() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

// Single slashes 42-45: table and interrupt frame.
struct SSlash {
  int16_t table;
  float interruptFrom;
};
// Indexed by mActionNo - 42, so the row order must follow the action numbers.
constexpr SSlash kSlash[4] = {{55, 110.0f}, {56, 110.0f}, {57, 95.0f}, {58, 95.0f}};

// Dash slashes 46-49.
struct SDashSlash {
  int16_t table;
  float speed;
  float turnFrom, turnTo;
  float strikeFrom, strikeTo;
  float interruptFrom;
};
// Indexed by mActionNo - 46. Speed times the length of the strike window comes to 22.5 * 12 = 270
// for the first two rows and 42.857143 * 7 = 300 for the last two, so changing a window changes
// the distance covered as well.
constexpr SDashSlash kDashSlash[4] = {
    {87, 22.5f, 45.0f, 63.0f, 65.0f, 77.0f, 140.0f},
    {88, 22.5f, 45.0f, 63.0f, 65.0f, 77.0f, 140.0f},
    {89, 42.857143f, 55.0f, 70.0f, 70.0f, 77.0f, 150.0f},
    {90, 42.857143f, 55.0f, 70.0f, 70.0f, 77.0f, 150.0f},
};

// The slam's tables by stage, for sides 0/1 and for side 2.
constexpr int16_t kSlamTable[2][4] = {{61, 62, 63, 64}, {65, 66, 67, 68}};

// One barrage shell: the body frame it waits for, the counter value it belongs to, its yaw offset.
struct SBarrageShot {
  float frame;
  int16_t yawOffset;
};
// Shots within a round must be listed by rising frame, because LaunchBarrage stops at the first
// one that is not yet due.
struct SBarrage {
  int type;
  int roundShots;
  SBarrageShot round[6];  // for counter roundShots down to 1
  int finalShots;
  SBarrageShot final[3];
};
// Row 0 serves action 57 and row 1 serves action 58. An offset of 4096 units is 22.5 degrees, so
// the wide form spreads three directions per volley and runs its second volley in the reverse
// order.
constexpr SBarrage kBarrage[2] = {
    {5, 2, {{155.0f, 0}, {235.0f, 0}}, 1, {{5.0f, 0}}},
    {0,
     6,
     {{155.0f, -4096}, {160.0f, 0}, {175.0f, 4096}, {227.0f, 4096}, {232.0f, 0}, {237.0f, -4096}},
     3,
     {{4.0f, -4096}, {9.0f, 0}, {14.0f, 4096}}},
};

// The upper bound is left out so that adjoining windows never overlap: in the last two dash
// slashes frame 70 belongs to the strike and no longer to the turn.
bool Within(float f, float from, float to) { return f >= from && f < to; }

// A local vector turned by a 16-bit pitch as the body matrix turns (Vu0RotMatrixX): up (0, 1, 0)
// leans forward to (0, cos, sin), forward (0, 0, 1) dips to (0, -sin, cos).
FVECTOR Pitched(const FVECTOR& v, int16_t pitch) {
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixX(&turn, &turn, static_cast<float>(pitch) * kRadPerUnit);
  FVECTOR out;
  Vu0ApplyRotMatrix(&out, &turn, &v);
  out.w = v.w;
  return out;
}

}  // namespace

// ---- Shared pieces ----

void CEm026::ValueEffect(int number, const FMATRIX* at) { CEffectBase::Create(3, number, at, 0x10); }

// A hand without a model is skipped, so callers may name either hand without checking first.
void CEm026::WeaponMotion(int hand, int index) {
  if (mWeaponDraw[hand].IsModelSet() == 0) return;
  mWeaponDraw[hand].SetMotionIndex(index, 0, 0, &mMotionWeapon[hand]);
}

void CEm026::AdvanceWeapon(int hand) {
  if (mWeaponDraw[hand].IsModelSet() != 0) mWeaponDraw[hand].AdvanceMotion(mSpeed);
}

// FIRST holds hand 0 alone and SECOND holds hand 1 alone; any other side value answers true for
// both hands.
bool CEm026::Holds(int hand) const {
  return hand == 0 ? mWeaponSide != EM026_SIDE_SECOND : mWeaponSide != EM026_SIDE_FIRST;
}

// A slash effect that is still live is kept and the call does nothing. The slot is written even
// when creation fails, so it never keeps an old reference. ActDashSlash and ActDeath end the
// effect through RemoveSlash.
void CEm026::StartSlash() {
  if (mEffect[EM026_EFFECT_SLASH].Get() != nullptr) return;
  CEffectBase* effect = CEffectBase::Create(2, 469, &mBodyMatrix, 0x10);
  if (effect != nullptr) effect->mEndFlag = 1;
  mEffect[EM026_EFFECT_SLASH] = effect;
}

// The type picks the starting point, and types not listed, such as the slam's type 4, start at the
// body position. The yaw offset is applied to type 0 alone; for the others it is ignored.
void CEm026::LaunchShell(int type, int yawOffset) {
  const int16_t yaw = Yaw16();
  FVECTOR start = mPos;
  int shellYaw = yaw;
  // Turns an offset from the body's own frame into the world by yaw alone, then adds the position.
  // At yaw 0 the type 3 shell starts 180 units along +z from mPos.
  auto ahead = [&](const FVECTOR& local) {
    FVECTOR world{};
    EmSubRotateVecY(&world, YawRad(yaw), &local);
    start = FVECTOR{mPos.x + world.x, mPos.y + world.y, mPos.z + world.z, 1.0f};
  };
  switch (type) {
    case 3:
      ahead(FVECTOR{0.0f, 0.0f, 180.0f, 1.0f});
      break;
    case 5:
      // If the bone matrix is missing, the start stays at the body position set above.
      if (const FMATRIX* bone = BoneMatrix(7)) Vu0GetMatrixTrans(&start, bone);
      start.w = 1.0f;
      break;
    case 0:
      ahead(FVECTOR{0.0f, 150.0f, 100.0f, 1.0f});
      // The sum is kept as an int and cut back to 16 bits in the Create call, so it wraps around
      // the circle: 30000 + 4096 = 34096 becomes -31440, the same direction.
      shellYaw = yaw + yawOffset;
      break;
    default:
      break;
  }
  CEm026Shl01::Create(mItems, this, type, static_cast<int16_t>(shellYaw), &start, 0);
}

FVECTOR CEm026::ArenaPoint() const {
  // The arena side chooses z and the pair slot chooses x, so the two partners get points with the
  // same z, one on either side of the arena centre's x of 2500.
  if (mArenaSide == 1) {
    return mPairSlot == 0 ? FVECTOR{2860.0f, 0.0f, 2200.0f, 1.0f} : FVECTOR{2170.0f, 0.0f, 2200.0f, 1.0f};
  }
  return mPairSlot == 0 ? FVECTOR{2862.0f, 0.0f, 4000.0f, 1.0f} : FVECTOR{2133.0f, 0.0f, 4000.0f, 1.0f};
}

// On false the output is left untouched, so callers must test the result. Action 64 at step 10
// gets ArenaPoint, at step 25 the arena centre, and from step 30 on no fixed target; action 63 has
// one at every step.
bool CEm026::FixedTarget(FVECTOR* out) const {
  const int step = CWork::mStep[1];
  if (mActionNo == 63) {
    *out = step < 20 ? ArenaPoint() : kArenaCentre;
    return true;
  }
  if (mActionNo == 64 && step < 30) {
    *out = step < 20 ? ArenaPoint() : kArenaCentre;
    return true;
  }
  return false;
}

// ---- Single and dash slashes ----

void CEm026::ActSlash() {
  // Raised on every call before any step logic, so it also holds on frames that return early. The
  // other attack actions here do the same.
  mMotionFlags |= EM026_MOTION_ATTACK;
  const SSlash& s = kSlash[std::clamp(mActionNo - 42, 0, 3)];
  if (Step() == 0) {
    SetTable(s.table);
    mGravityOn = 1;
    Step() = 1;
  }
  ReadGuardWindow();
  // Turning stops at frame 30, which fixes the slash direction early enough for the player to step
  // aside.
  if (BodyFrame() < 30.0f) TurnToPlayer(768);
  // A true result must end the update here, otherwise the ChangeAction below could still run in
  // the same call.
  if (CheckInterrupt(s.interruptFrom)) return;
  if (TablesEnded()) ChangeAction(2);
}

void CEm026::ActDashSlash() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  const SDashSlash& d = kDashSlash[std::clamp(mActionNo - 46, 0, 3)];
  if (Step() == 0) {
    SetTable(d.table);
    mGravityOn = 1;
    // Velocity, acceleration and limit share one forward value, so the dash has its full speed
    // from its first moving frame instead of building up.
    Velocity() = FVECTOR{0.0f, 0.0f, d.speed, 1.0f};
    Acceleration() = FVECTOR{0.0f, 0.0f, d.speed, 1.0f};
    mVelLimit = FVECTOR{0.0f, 0.0f, d.speed, 1.0f};
    Step() = 1;
  }
  ReadGuardWindow();
  const float frame = BodyFrame();
  if (Within(frame, d.turnFrom, d.turnTo)) TurnToPlayer(768);
  // The body moves only inside the strike window. The velocity set at step 0 has no effect in this
  // action before that.
  if (Within(frame, d.strikeFrom, d.strikeTo)) {
    mNoMove = 0;
    MoveFlat();
  }
  switch (Step()) {
    case 1:
      // Frame tests use >= because a step in playback may jump over the exact frame. If one jump
      // passes both strike bounds, the effect is still started on this call and removed on the
      // next.
      if (frame >= d.strikeFrom) {
        ValueEffect(123, &mBodyMatrix);
        StartSlash();
        Step() = 2;
      }
      break;
    case 2:
      if (frame >= d.strikeTo) {
        RemoveSlash();
        Step() = 3;
      }
      break;
    case 3:
      if (CheckInterrupt(d.interruptFrom)) break;
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

// ---- Charging and the leaping slam ----

void CEm026::ActCharge() {
  const int hand = mActionNo == 51 ? 1 : 0;
  mMotionFlags |= EM026_MOTION_ATTACK;
  switch (Step()) {
    case 0:
      SetTable(hand == 0 ? 59 : 60);
      // Gravity stays off for the whole charge, and step 2 puts it back before handing over to the
      // next action.
      mGravityOn = 0;
      Step() = 1;
      break;
    case 1:
      if (BodyFrame() >= (hand == 0 ? 146.0f : 143.0f)) {
        CreatePowerEffect(hand);
        Step() = 2;
      }
      break;
    case 2:
      if (TablesEnded()) {
        mGravityOn = 1;
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}

// Marks the ground under each held weapon: the position of weapon bone 1 is dropped onto the
// scenery and the effect is placed there. A hand that finds no ground is skipped without stopping
// the other.
void CEm026::SlamImpact() {
  CCollisionScr* scenery = Scenery();
  if (scenery == nullptr) return;
  for (int hand = 0; hand < 2; ++hand) {
    // Bone index 1 is read below, so the weapon needs at least two bones.
    if (!Holds(hand) || mWeaponBoneNum[hand] < 2) continue;
    FVECTOR from{};
    Vu0GetMatrixTrans(&from, mpWeapon[hand][1]->mpWorld);
    from.w = 1.0f;
    FVECTOR ground{};
    if (!scenery->CheckGround(&from, &ground, nullptr, 0)) continue;
    FMATRIX at;
    // Starting from a unit matrix and setting only the translation keeps the effect upright,
    // whatever the pose of the weapon.
    Vu0UnitMatrix(&at);
    ground.w = 1.0f;
    Vu0SetMatrixTrans(&at, &ground);
    ValueEffect(hand == 0 ? 785 : 786, &at);
  }
}

void CEm026::ActSlam() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  const int side = mWeaponSide == EM026_SIDE_BOTH ? 1 : 0;
  const int16_t* tables = kSlamTable[side];
  for (int hand = 0; hand < 2; ++hand) {
    if (Holds(hand)) AdvanceWeapon(hand);
  }
  const float frame = BodyFrame();
  // These shifts depend on the frame of whichever table is playing, not on the step, and come on
  // top of the velocity moves made below.
  if (frame >= 16.0f && frame < 46.0f) mPos.y += 2.0f;
  if (frame >= 225.0f && frame < 238.0f) mPos.y -= 5.9f;
  if (mWeaponSide == EM026_SIDE_FIRST && frame >= 30.0f && frame < 211.0f) mGrip[0] = 2;
  // The step is read once before the switch, so a velocity set by a case is first used on the next
  // call. Steps 20 to 30 move both flat and vertically; after the landing only the flat move
  // remains.
  const int step = Step();
  if (step >= 20) {
    mNoMove = 0;
    MoveFlat();
    if (step <= 30) MoveVertical();
  }
  switch (step) {
    case 0:
      SetTable(tables[0]);
      if (mWeaponSide == EM026_SIDE_FIRST) {
        WeaponMotion(0, 4);
      } else if (mWeaponSide == EM026_SIDE_SECOND) {
        WeaponMotion(1, 3);
      } else {
        WeaponMotion(0, 6);
        WeaponMotion(1, 4);
      }
      ClearVelocities();
      Step() = 10;
      break;
    case 10:
      TurnToPlayer(2048);
      if (TablesEnded()) {
        SetTable(tables[1]);
        Velocity() = FVECTOR{0.0f, 16.0f, 3.5f, 1.0f};
        Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -1.0e9f, 3.5f, 1.0f};
        // With mTurnOn at 0 OnDamageMode1 starts no hurt action, and with mDeathCheckOn at 0
        // OnDeath records the death without calling StartDeath. The leap is therefore not cut off
        // in the air, and landing must set both again.
        mGravityOn = mTurnOn = mDeathCheckOn = 0;
        Step() = 20;
      }
      break;
    case 20:
      if (frame >= 136.0f) {
        // The steep climb is swapped for a slow float: 3.0 losing 0.1 a frame lasts about 30
        // frames before step 21 sees the top of the arc.
        Velocity() = FVECTOR{0.0f, 3.0f, 2.0f, 1.0f};
        Acceleration() = FVECTOR{0.0f, -0.1f, 0.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -1.0e9f, 2.0f, 1.0f};
        Step() = 21;
      }
      break;
    case 21:
      if (Velocity().y <= 0.0f) {
        SetTable(tables[2]);
        // The fall is sharp: a pull of 10 a frame reaches the limit of -30 in about three frames.
        Acceleration() = FVECTOR{0.0f, -10.0f, 1.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -30.0f, 4.0f, 1.0f};
        Step() = 30;
      }
      break;
    case 30:
      if (IsOnGround()) {
        Land(tables[3]);
        mTurnOn = mDeathCheckOn = 1;
        Step() = 31;
      }
      break;
    case 31:
      if (frame >= 165.0f) {
        SlamImpact();
        Step() = 32;
      }
      break;
    case 32:
      if (frame >= 167.0f) {
        // The two tests are separate, so a fighter with both weapons launches both shells and one
        // with a single weapon launches its own.
        if (mWeaponSide != EM026_SIDE_SECOND) LaunchShell(3, 0);
        if (mWeaponSide != EM026_SIDE_FIRST) LaunchShell(4, 0);
        Step() = 40;
      }
      break;
    case 40:
      if (mWeaponSide != EM026_SIDE_BOTH) {
        Step() = 41;
      } else if (frame >= 200.0f) {
        WeaponMotion(0, 7);
        Step() = 41;
      }
      break;
    case 41:
      if (TablesEnded()) {
        // The stored charge is spent here, at the end of the slam, so a slam that leaves early
        // does not reach this line.
        mChargeTime = 0.0f;
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}

// ---- The rising strike ----

bool CEm026::VolumesTouched() const {
  uint32_t flags = 0;
  bool any = false;
  // Results of all volumes are merged before bit 0x40 is tested, so one volume with the bit is
  // enough: 0x01 and 0x40 give true, 0x01 alone gives false.
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    const CCollision* volume = mCollision.GetVolume(slot);
    if (volume == nullptr || volume->mResult == 0) continue;
    any = true;
    flags |= volume->mResult;
  }
  return any && (flags & 0x40) != 0;
}

// Velocity is local to the tilted body, so pitch must be applied before yaw. With 20 upward and a
// pitch of 8192 (45 degrees), the body moves about 14.1 up and 14.1 forward per frame at rate 1.
void CEm026::MovePitched() {
  const FVECTOR& v = Velocity();
  const FVECTOR local{v.x * mSpeed, v.y * mSpeed, v.z * mSpeed, 0.0f};
  const FVECTOR pitched = Pitched(local, mPitch);
  FVECTOR world{};
  EmSubRotateVecY(&world, YawRad(Yaw16()), &pitched);
  mPos.x += world.x;
  mPos.y += world.y;
  mPos.z += world.z;
}

void CEm026::ActRising() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  const int step = Step();
  // Steps 2 to 4 fly along the tilted body axis. From step 5 on, the pitch is taken out and the
  // ordinary flat and vertical moves take over.
  if (step >= 2 && step <= 4) MovePitched();
  switch (step) {
    case 0:
      SetTable(69);
      ClearVelocities();
      mGravityOn = mTurnOn = mDeathCheckOn = 0;
      Step() = 1;
      break;
    case 1: {
      const float frame = BodyFrame();
      if (frame < 28.0f) TurnToPlayer(2048);
      if (frame >= 48.0f) {
        Velocity().y = 20.0f;
        const CPlayer* player = MainPlayer();
        const FVECTOR to = player != nullptr ? player->mPos : mTargetPos;
        const float flat = std::hypot(to.x - mPos.x, to.z - mPos.z);
        // The aim height is 200 above the target's position. With the target level and 300 away
        // the angle is atan2(200, 300), about 6133 units. A negative angle is clamped to 0, which
        // sends the body straight up, and 8192 caps the lean at 45 degrees.
        const float angle = std::atan2(to.y + 200.0f - mPos.y, flat);
        const auto units = static_cast<int32_t>(angle / kRadPerUnit);
        mPitch = static_cast<int16_t>(std::clamp<int32_t>(units, 0, 8192));
        mTimer1 = 50.0f;
        ValueEffect(783, &mBodyMatrix);
        if (mEffect[1].Get() == nullptr) {
          CEffectBase* rising = CEffectBase::Create(3, 784, nullptr, 0x10);
          if (rising != nullptr && mBodyBoneNum > 0) rising->SetParent(nullptr, mpBody[0]->mpWorld, 1);
          mEffect[1] = rising;
        }
        Step() = 2;
      }
      break;
    }
    case 2:
      // The timer is not counted down until step 3, so zeroing it here lets the opening table
      // finish and then ends the flight at the first countdown.
      if (VolumesTouched()) mTimer1 = 0.0f;
      if (TablesEnded()) {
        SetTable(70);
        Step() = 3;
      }
      break;
    case 3:
    case 4:
      // A touch shortens the flight once: moving to step 4 keeps the 40 from being taken off
      // again. A timer of 50 drops to 10, and one already below 40 ends the flight on this call.
      if (step == 3 && VolumesTouched()) {
        Step() = 4;
        mTimer1 -= 40.0f;
      }
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        SetTable(71);
        Step() = 5;
        mEffect[1].Kill();
      }
      break;
    case 5:
      if (!TablesEnded()) {
        // The lean is wound back while the table plays; from the maximum of 8192 that is 16 steps
        // of 512. The clamp stops it from tipping backwards.
        PitchBy(-512);
        if (mPitch < 0) mPitch = 0;
        break;
      }
      {
        SetTable(72);
        // The remaining pitch is folded into the velocity before mPitch is cleared. In the other
        // order the body would lose its forward part and change direction when the ordinary moves
        // take over.
        const FVECTOR pitched = Pitched(Velocity(), mPitch);
        Velocity() = FVECTOR{0.0f, pitched.y, pitched.z, 1.0f};
        mVelLimit = FVECTOR{0.0f, -1.0e9f, pitched.z, 1.0f};
        mPitch = 0;
        Acceleration() = FVECTOR{0.0f, -4.0f, 0.0f, 1.0f};
        mNoMove = 0;
        MoveFlat();
        MoveVertical();
        Step() = 6;
      }
      break;
    case 6:
      mNoMove = 0;
      if (Velocity().y <= 0.0f) {
        SetTable(73);
        Acceleration() = FVECTOR{0.0f, -4.0f, -1.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -35.0f, 0.0f, 1.0f};
        Step() = 7;
      }
      MoveFlat();
      MoveVertical();
      break;
    case 7:
      if (IsOnGround()) {
        Land(25);
        mGravityOn = mTurnOn = mDeathCheckOn = 1;
        Step() = 8;
      } else {
        mNoMove = 0;
        TurnToPlayer(768);
        MoveFlat();
        MoveVertical();
      }
      break;
    case 8:
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

// ---- The plunge (56) and its quick form (65) ----

void CEm026::PlungeForward() {
  float speed = 10.0f;
  // With the low sector bit clear, speed follows distance: 10 up to 350 units, 20 at 450, and 30
  // from 550 on. With the bit set it stays at 10.
  if ((mSector & 1) == 0) speed = std::clamp((mTargetDist - 350.0f) * 0.1f + 10.0f, 10.0f, 30.0f);
  // All three values are written together so the new speed applies at once. ActPlunge calls this
  // on each airborne frame, so the plunge keeps adjusting to the target.
  Velocity().z = Acceleration().z = mVelLimit.z = speed;
}

void CEm026::ActPlunge() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  mNoMove = 0;
  const int step = Step();
  if (step >= 20 && step <= 30) {
    PlungeForward();
    MoveFlat();
    MoveVertical();
  }
  switch (step) {
    case 0:
      SetTable(74);
      Step() = 10;
      // Running on into step 10 lets action 65 leap on its very first call, while action 56 waits
      // there for its opening table to end.
      [[fallthrough]];
    case 10:
      TurnToPlayer(2048);
      if (mActionNo == 65 || TablesEnded()) {
        SetTable(75);
        Velocity() = FVECTOR{0.0f, 45.0f, 0.0f, 1.0f};
        // At 2 a frame the upward 45 is used up after about 23 frames; past the top the pull grows
        // to 3 with the fall limited to 30.
        Acceleration() = FVECTOR{0.0f, -2.0f, 0.0f, 1.0f};
        mVelLimit = FVECTOR{0.0f, -1.0e9f, 0.0f, 1.0f};
        mGravityOn = mTurnOn = mDeathCheckOn = 0;
        Step() = 20;
      } else {
        mNoMove = 1;
      }
      break;
    case 20:
      if (TablesEnded()) {
        SetTable(76);
        Step() = 21;
      }
      break;
    case 21: {
      // Higher level bands get a larger turn value. It applies in step 21 alone, so the heading is
      // fixed once the fall begins.
      static constexpr int kTurn[5] = {192, 256, 384, 512, 640};
      TurnToPlayer(kTurn[std::clamp(mLevelBand, 0, 4)]);
      if (Velocity().y <= 0.0f) {
        Acceleration().y = -3.0f;
        mVelLimit.y = -30.0f;
        Step() = 30;
      }
      break;
    }
    case 30:
      if (IsOnGround()) {
        SetTable(77);
        ValueEffect(741, &mBodyMatrix);
        ClearVelocities();
        mTurnOn = mDeathCheckOn = 1;
        Step() = 41;
      }
      break;
    case 41:
      mNoMove = 1;
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}

// ---- The sword barrage (57, 58) ----

void CEm026::LaunchBarrage(bool finalRound) {
  // The caller must have set mShotCount to the count of the same round kind, since the index is
  // taken from it: with six shots, a count of 4 picks entry 2, due at frame 175.
  const SBarrage& b = kBarrage[mActionNo == 58 ? 1 : 0];
  const int total = finalRound ? b.finalShots : b.roundShots;
  const SBarrageShot* shots = finalRound ? b.final : b.round;
  const float frame = BodyFrame();
  // A loop rather than a single test, so a jump from frame 150 to 161 still launches the shots due
  // at 155 and 160 in one call.
  while (mShotCount > 0) {
    const SBarrageShot& shot = shots[total - mShotCount];
    if (frame < shot.frame) break;
    LaunchShell(b.type, shot.yawOffset);
    --mShotCount;
  }
}

void CEm026::ActBarrage() {
  mMotionFlags |= EM026_MOTION_ATTACK;
  const bool wide = mActionNo == 58;
  const SBarrage& b = kBarrage[wide ? 1 : 0];
  const int step = Step();
  if (step <= 30) AdvanceWeapon(0);
  if (step >= 11 && step <= 30) mGrip[1] = 3;
  const float frame = BodyFrame();
  // Only action 58 turns during the barrage, in windows set around its volleys and briefly at the
  // start of the final round.
  if (wide) {
    const bool turning = step <= 25 ? (Within(frame, 130.0f, 155.0f) || Within(frame, 215.0f, 232.0f) || frame >= 300.0f)
                                    : (step >= 30 && frame <= 5.0f);
    if (turning) TurnToPlayer(768);
  }
  switch (step) {
    case 0:
      SetTable(84);
      WeaponMotion(0, 5);
      Step() = 10;
      break;
    case 10:
      if (frame >= 42.0f) {
        mGrip[1] = 3;
        Step() = 11;
      }
      break;
    case 11:
      if (TablesEnded()) {
        SetTable(85);
        mRounds = Em026Data().barrageRounds[std::clamp(mLevelBand, 0, 4)];
        mShotCount = static_cast<int8_t>(b.roundShots);
        Step() = 20;
      }
      break;
    case 20:
      LaunchBarrage(false);
      if (mShotCount <= 0) {
        // Refilled now for a possible next round; step 25 overwrites it with the final count when
        // no rounds are left.
        mShotCount = static_cast<int8_t>(b.roundShots);
        Step() = 25;
      }
      break;
    case 25:
      if (TablesEnded()) {
        // The round just played is taken off first, so at least one is played even if the table
        // gives 0. With 2 rounds, table 85 plays twice and then the final table follows.
        mRounds -= 1.0f;
        if (mRounds > 0.0f) {
          SetTable(85);
          Step() = 20;
        } else {
          SetTable(86);
          mShotCount = static_cast<int8_t>(b.finalShots);
          Step() = 30;
        }
      }
      break;
    case 30:
      LaunchBarrage(true);
      // Leaving step 30 also stops the weapon motion and the grip setting above, which run only up
      // to that step.
      if (frame >= 112.0f) Step() = 31;
      break;
    case 31:
      if (TablesEnded()) ChangeAction(2);
      break;
    default:
      break;
  }
}
