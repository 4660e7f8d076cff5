// The twin-blade fighter's attack shells: shot, advancing burst, spinning ring and shock ring.
#include "game/enemy/em026/CEm026Shl01.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/LittleEndian.h"

namespace {

// Runs short-lived attack objects whose type picks their start in Setup and their step in Run.
// Setup and the first Run share a frame, so positions and ring matrices are in place before the
// first collision update. Each Run checks the owner, lets the type move or place its volumes, then
// rebuilds mWorldMatrix, which the attached effect follows. A type's step that returns false has
// already called Finish, so nothing more may be done with the shell. The burst and the rings live
// as long as their effect; the shot ends by time, by distance or by contact.
constexpr int kShellWorkList = 9;
constexpr float kRadPerUnit = 6.2831855f / 65536.0f;
constexpr uint32_t kRateBits = 0x10;
constexpr uint32_t kHitsAndStops = 0x30040;  // attacks group 0, stopped by the bodies of groups 4 and 5
constexpr uint32_t kHitsOnly = 0x40;
constexpr uint32_t kTouchedBody = 0x30000;
// Indexed by difficulty and given in distance per frame at work speed 1; values above 4 use the
// last entry.
constexpr float kShotSpeed[5] = {25.0f, 25.0f, 28.75f, 35.0f, 41.25f};

const CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// Null when the mediator, the stage or its scenery is absent; RunShot then skips its test against
// the room.
const CCollisionGrid* RoomGrid() {
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  return scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
}

// A 16-bit angle step of `radians` per frame at the work speed, truncated.
int16_t AngleStep(float radians, float speed) {
  // The factor 0.15915495 is 1 / (2 * pi). For 0.19634953 radians the step is 2048 units at speed
  // 1 and 1024 at speed 0.5.
  return static_cast<int16_t>(static_cast<int32_t>(radians * speed * 65536.0f * 0.15915495f + 0.5f));
}

void WriteSphere(uint8_t* record, float y, float radius) {
  // Clearing first leaves the centre's x and z at zero, so only the height and the radius vary.
  std::fill(record, record + COLLISION_SHAPE_BYTES, uint8_t{0});
  record[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(record + 20, y);
  WriteF32LE(record + 28, 1.0f);
  WriteF32LE(record + 32, radius);
}

}  // namespace

// The owner may be null, but Run then ends the shell on its first frame. The type must be set
// before the first Move, since Setup branches on it.
CEm026Shl01* CEm026Shl01::Create(const CEmItems& package, CEm026* owner, int type, int16_t yaw,
                                 const FVECTOR* position, int chainNo) {
  CWorkPull pull;
  CEm026Shl01* shell = pull.Start<CEm026Shl01>(kShellWorkList);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mItems = package;
  shell->mOwnerRef = CWorkRef::Of(owner);
  shell->mOwnerId = owner != nullptr ? static_cast<int8_t>(owner->mId) : 0;
  shell->mType = static_cast<uint8_t>(type);
  shell->mYaw = yaw;
  if (position != nullptr) shell->mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  shell->mChainNo = chainNo;
  return shell;
}

CEm026Shl01::~CEm026Shl01() = default;

CEm026* CEm026Shl01::Owner() const { return dynamic_cast<CEm026*>(mOwnerRef.Get()); }

// The effects hold the address of mWorldMatrix, a member of this shell, so they must be detached
// before the shell goes away.
void CEm026Shl01::OnKillRequest() {
  mCollision.ReleaseAll();
  CEffectBase::DetachFollowers(&mWorldMatrix);
}

void CEm026Shl01::Move() {
  if (CWork::mStep[0] == 0) {
    Setup();
    Run();
  } else if (CWork::mStep[0] == 1) {
    Run();
  }
}

void CEm026Shl01::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mAngleX = 0;
  for (FMATRIX& m : mVolumeMatrix) Vu0UnitMatrix(&m);
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0SetMatrixTrans(&mWorldMatrix, &mPos);
  switch (mType) {
    case 0:
      StartShot();
      break;
    case 3:
      StartBurst();
      break;
    case 4:
      mTimer = 3.0f;
      FollowEffect(662, 1);
      Sound(37);
      break;
    case 5: {
      mTimer = 32.0f;
      mTimer2 = 30.0f;
      mRingRadius = 50.0f;
      mRingAngle = 0;
      static constexpr float kGround[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      // The four matrices are still units at this point; RunShockRing places them later in the
      // same frame, ahead of the collision update.
      StartVolumes(4, kGround, 100.0f, 13, kHitsOnly, true);
      FollowEffect(663, 0);
      break;
    }
    default:
      break;
  }
  CWork::mStep[0] = 1;
}

// ---- Shared pieces ----

void CEm026Shl01::Sound(uint32_t number) { UtilPlayEnemySe(number, &mPos, mOwnerId, 0, 1); }

void CEm026Shl01::SetLoopInterval(float interval) {
  mSeInterval = interval;
  // Zero makes the first LoopSound play at once.
  mSeCount = 0.0f;
}

void CEm026Shl01::LoopSound(uint32_t number) {
  if (!CountDownByRate(&mSeCount, 1.0f, 0.0f)) return;
  Sound(number);
  mSeCount = mSeInterval;
}

void CEm026Shl01::FollowEffect(int number, int linkMode) {
  CEffectBase* effect = CEffectBase::Create(3, number, nullptr, kRateBits);
  if (effect == nullptr) return;
  effect->SetParent(nullptr, &mWorldMatrix, linkMode);
  effect->mEndFlag = 1;
  // For the burst and the rings this reference is also the lifetime: if the effect could not be
  // made, it stays empty and the shell finishes on its first Run.
  mEffect = CWorkRef::Of(effect);
}

// `count` spheres of `radius` at the heights; the shot and the burst follow the world matrix, the
// rings one volume matrix each.
void CEm026Shl01::StartVolumes(int count, const float* heights, float radius, int attack, uint32_t hitMask,
                               bool ring) {
  for (int i = 0; i < count; ++i) {
    mColList[i][0] = static_cast<uint8_t>(i == 0 && !ring ? 5 : 1);
    mColList[i][1] = 0;
    // Entry i names shape i, so the two tables must be filled in step.
    mColList[i][2] = static_cast<uint8_t>(i);
    mColList[i][3] = 0;
    WriteSphere(mColShape[i], heights[i], radius);
  }
  mCollision.Init(&mColList[0][0], static_cast<uint32_t>(count) * COLLISION_ENTRY_BYTES, &mColShape[0][0],
                  static_cast<uint32_t>(count) * COLLISION_SHAPE_BYTES, 3, Em026Data().attacks, EM026_ATTACKS, this,
                  nullptr);
  mCollision.mHitMask = hitMask;
  mCollision.SetAttackStatus(attack);
  // Drawn once for the whole set, so the spheres do not each start an attack of their own.
  mCollision.NewAttackNo();
  for (int i = 0; i < count; ++i) {
    // The volumes keep following these member matrices, so later changes to mWorldMatrix or
    // mVolumeMatrix move them without another call.
    const FMATRIX* follow[1] = {ring ? &mVolumeMatrix[i] : &mWorldMatrix};
    mCollision.SetCollision(i, -1, follow, 1);
  }
}

void CEm026Shl01::ReleaseVolumes() {
  // The test on volume 0 makes repeated calls harmless, which the rings need: their spent timer
  // leads here every frame until the effect ends.
  if (mCollision.GetVolume(0) != nullptr) mCollision.ReleaseAll();
}

void CEm026Shl01::Finish() {
  ReleaseVolumes();
  RequestKill();
}

// ---- The frame ----

bool CEm026Shl01::Run() {
  UpdateSpeed();
  if (Owner() == nullptr || Owner()->mLifeStage >= 4) {
    // The owner is gone or has ended: only the shot takes its effect along.
    if (mType == 0) {
      // The shot's effect has to be stopped by hand, because the shot may end long before the
      // effect would.
      if (CWork* effect = mEffect.Get()) effect->RequestKill();
    }
    Finish();
    return false;
  }
  bool alive = true;
  switch (mType) {
    case 0:
      alive = RunShot();
      break;
    case 3:
      alive = RunBurst();
      break;
    case 4:
      alive = RunSpinRing();
      break;
    case 5:
      alive = RunShockRing();
      break;
    default:
      break;
  }
  if (!alive) return false;
  const FVECTOR rotation{static_cast<float>(mAngleX) * kRadPerUnit,
                         static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, 0.0f, 0.0f};
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0RotMatrixXYZ(&mWorldMatrix, &mWorldMatrix, &rotation);
  Vu0SetMatrixTrans(&mWorldMatrix, &mPos);
  // The result of this update is read by RunShot and RunBurst in the next frame.
  mCollision.Update(0, mSpeed);
  return true;
}

// The push goes into the matrix as well as mPos, so the effect that follows the matrix gets it in
// this frame.
void CEm026Shl01::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  mPos.x += push.m[3][0];
  mPos.y += push.m[3][1];
  mPos.z += push.m[3][2];
  mWorldMatrix.m[3][0] = mPos.x;
  mWorldMatrix.m[3][1] = mPos.y;
  mWorldMatrix.m[3][2] = mPos.z;
  mWorldMatrix.m[3][3] = 1.0f;
}

// ---- Type 0: the shot ----

void CEm026Shl01::StartShot() {
  static constexpr float kCentre[1] = {0.0f};
  StartVolumes(1, kCentre, 75.0f, 8, kHitsAndStops, false);
  FollowEffect(655, 0);
  if (const CPlayer* player = MainPlayer()) {
    const float dx = player->mPos.x - mPos.x;
    const float dz = player->mPos.z - mPos.z;
    const int up = Vu0Atan2Angle16(player->mPos.y + 100.0f - mPos.y, std::sqrt(dx * dx + dz * dz));
    // A negative angle points up. The shot aims 100 above the player's position but climbs at most
    // 0x2000, or 45 degrees, and never starts downwards: 100 up at a distance of 100 gives
    // -0x2000, while a lower target gives 0. Without a player it flies level.
    mAngleX = static_cast<int16_t>(std::clamp<int32_t>(-static_cast<int16_t>(up), -0x2000, 0));
  }
  mSpeedZ = kShotSpeed[std::min<int>(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 4)];
  mLife = static_cast<float>(EM026_SHOT_LIFE);
  SetLoopInterval(20.0f);
}

// The pitch and yaw are fixed at launch, so this only flies straight on and looks for an end. Time
// and room are tested before contact, so a shot that runs out in the frame of a hit ends without
// the impact effect.
bool CEm026Shl01::RunShot() {
  CWork* effect = mEffect.Get();
  const CCollision* volume = mCollision.GetVolume(0);
  const CCollisionGrid* grid = RoomGrid();
  // A shot that meets nothing ends after its flight time or once it has left the room.
  const bool spent = CountDownByRate(&mLife, 1.0f, 0.0f) ||
                     (grid != nullptr && !grid->IsInside(&mPos, EM026_SHOT_GRID_MARGIN));
  if (volume == nullptr || spent) {
    if (effect != nullptr) effect->RequestKill();
    Finish();
    return false;
  }
  if (volume->mResult != 0) {
    CEffectBase::Create(3, 656, &mWorldMatrix, kRateBits);
    Sound(43);
    if (effect != nullptr) effect->RequestKill();
    Finish();
    return false;
  }
  LoopSound(39);
  const float a = static_cast<float>(mAngleX) * kRadPerUnit;
  // At 45 degrees up and a shot speed of 25, both the climb and the advance come to about 17.7 a
  // frame at work speed 1.
  const FVECTOR local{0.0f, -std::sin(a) * mSpeedZ * mSpeed, std::cos(a) * mSpeedZ * mSpeed, 0.0f};
  FVECTOR world{};
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.y += world.y;
  mPos.z += world.z;
  return true;
}

// ---- Type 3: the advancing burst ----

void CEm026Shl01::StartBurst() {
  mTimer = 10.0f;
  FollowEffect(660, 0);
  mSpawned = 0;
  // Only the first link plays this, so a chain sounds it once.
  if (mChainNo == 0) Sound(45);
  SetLoopInterval(20.0f);
}

// A burst does not move by itself: the advance comes from each link creating the next one 200
// ahead. Step 0 waits out the start of the effect, step 1 holds the volumes and starts the
// successor.
bool CEm026Shl01::RunBurst() {
  switch (CWork::mStep[1]) {
    case 0:
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        mTimer = 32.0f;
        mTimer2 = 3.0f;
        // With radius 75 the two spheres overlap and cover heights from 75 to 337.5.
        static constexpr float kStack[2] = {150.0f, 262.5f};
        StartVolumes(2, kStack, 75.0f, 11, kHitsAndStops, false);
        CWork::mStep[1] = 1;
      }
      break;
    case 1: {
      const CCollision* volume = mCollision.GetVolume(0);
      // Once the volumes are released, all that is left is to wait for the effect to end.
      if (volume == nullptr) break;
      // Only the body bits count here; a result holding just the 0x40 bit lets the chain go on.
      if ((volume->mResult & kTouchedBody) != 0) {
        // Stopped by a body: no successor; the effect plays on to its end.
        mCollision.ReleaseAll();
        mTimer2 = 0.0f;
        break;
      }
      // The test for a timer above zero keeps a spent timer from creating a second successor, and
      // the chain limit ends the row.
      if (mChainNo < EM026_BURST_CHAIN_LAST && mTimer2 > 0.0f && CountDownByRate(&mTimer2, 1.0f, 0.0f)) {
        const CPlayer* player = MainPlayer();
        const FVECTOR to = player != nullptr ? player->mPos : mPos;
        const int bearing = Vu0Atan2Angle16(to.x - mPos.x, to.z - mPos.z);
        // The 16-bit cast picks the shorter way round: bearing 28672 and yaw -28672 differ by
        // 57344, which becomes -8192 and is then held to -2048, or 11.25 degrees.
        int turn = std::clamp<int>(static_cast<int16_t>(bearing - mYaw), -2048, 2048);
        if (mSpeed != 1.0f) turn = static_cast<int>(static_cast<float>(turn) * kRadPerUnit * mSpeed * 65536.0f * 0.15915495f + 0.5f);
        const auto yaw = static_cast<int16_t>(mYaw + turn);
        const FVECTOR ahead{0.0f, 0.0f, 200.0f, 0.0f};
        FVECTOR step{};
        EmSubRotateVecY(&step, static_cast<float>(static_cast<uint16_t>(yaw)) * kRadPerUnit, &ahead);
        const FVECTOR next{mPos.x + step.x, mPos.y + step.y, mPos.z + step.z, 1.0f};
        Create(mItems, Owner(), 3, yaw, &next, mChainNo + 1);
        mSpawned = 1;
      }
      if (mTimer > 0.0f && CountDownByRate(&mTimer, 1.0f, 0.0f)) mCollision.ReleaseAll();
      break;
    }
    default:
      break;
  }
  if (mEffect.Get() == nullptr) {
    Finish();
    return false;
  }
  // After a successor has been created, the loop sound is left to it, so the two do not play over
  // each other.
  if (mSpawned == 0) LoopSound(39);
  return true;
}

// ---- Types 4 and 5: the rings ----

void CEm026Shl01::PlaceRing(int16_t spin, const int16_t* offsets, const float* heights) {
  // Each matrix gets its place on the circle and a turn to face outwards. The sum of the angles
  // may wrap in 16 bits, which leaves the heading unchanged.
  for (int i = 0; i < 4; ++i) {
    const auto angle = static_cast<int16_t>(mYaw + spin + offsets[i]);
    const float rad = static_cast<float>(static_cast<uint16_t>(angle)) * kRadPerUnit;
    FMATRIX& m = mVolumeMatrix[i];
    Vu0UnitMatrix(&m);
    Vu0RotMatrixY(&m, &m, rad);
    const FVECTOR local{0.0f, heights[i], mRingRadius, 1.0f};
    FVECTOR world{};
    EmSubRotateVecY(&world, rad, &local);
    const FVECTOR at{mPos.x + world.x, mPos.y + world.y, mPos.z + world.z, 1.0f};
    Vu0SetMatrixTrans(&m, &at);
  }
}

bool CEm026Shl01::RunSpinRing() {
  static constexpr float kHeights[4] = {150.0f, 150.0f, 400.0f, 400.0f};
  // The offsets pair with the heights: two opposite spheres at 150, and two more a quarter turn
  // away at 400.
  static constexpr int16_t kOffsets[4] = {0, -0x8000, 0x4000, -0x8000 + 0x4000};
  if (CWork::mStep[1] == 0 && CountDownByRate(&mTimer, 1.0f, 0.0f)) {
    mTimer = 99.0f;
    mTimer2 = 18.0f;
    mRingRadius = 20.0f;
    mRingAngle = 0;
    static constexpr float kCentre[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    StartVolumes(4, kCentre, 120.0f, 12, kHitsOnly, true);
    CWork::mStep[1] = 1;
  }
  // Not an else, so the ring grows and is placed in the frame its volumes are made.
  if (CWork::mStep[1] == 1) {
    if (mTimer2 > 0.0f) {
      CountDownByRate(&mTimer2, 1.0f, 0.0f);
      // At speed 1 the radius grows from 20 by 8 over 18 frames to 164, then stays there while the
      // ring keeps turning.
      mRingRadius += mSpeed * 8.0f;
    }
    if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
      ReleaseVolumes();
    } else {
      // At speed 1 this is 2048 units a frame, a full turn in 32 frames.
      mRingAngle = static_cast<int16_t>(mRingAngle + AngleStep(0.19634953f, mSpeed));
      PlaceRing(mRingAngle, kOffsets, kHeights);
    }
  }
  if (mEffect.Get() == nullptr) {
    Finish();
    return false;
  }
  return true;
}

bool CEm026Shl01::RunShockRing() {
  static constexpr float kHeights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  static constexpr int16_t kOffsets[4] = {0, 0x4000, -0x8000, -0x4000};
  if (mTimer2 > 0.0f) {
    CountDownByRate(&mTimer2, 1.0f, 0.0f);
    // At speed 1 the radius goes from 50 to 650 in 30 frames, just inside the 32 for which the
    // volumes last.
    mRingRadius += mSpeed * 20.0f;
  }
  if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
    ReleaseVolumes();
  } else {
    mRingAngle = static_cast<int16_t>(mRingAngle + AngleStep(0.14726216f, mSpeed));
    PlaceRing(mRingAngle, kOffsets, kHeights);
  }
  // The effect may outlast the volumes, so the shell stays, without an attack, until the effect is
  // gone.
  if (mEffect.Get() == nullptr) {
    Finish();
    return false;
  }
  return true;
}
