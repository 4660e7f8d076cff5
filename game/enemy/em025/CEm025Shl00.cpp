// The chained boss's fireball.
#include "game/enemy/em025/CEm025Shl00.h"

#include <array>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em025/CEm025.h"
#include "game/enemy/em025/CEm025Shl02.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Runs the fireball from its appearance at the boss's body to its burst or split. Setup picks a
// row of the flight table and hangs an effect and a collision sphere on the shell; RunStep then
// goes through Charge until the launch and through Fly afterwards, chosen by mMode. mMatrix is the
// state they share: the collision sphere, the trail and the fragments take their place from it,
// and AfterStep copies its position to mPos. The endings go through RequestKill, and OnKillRequest
// lets go of the effects.
constexpr const char* kSource = "game/CEm025Shl00";
constexpr uint8_t kList[COLLISION_ENTRY_BYTES] = {COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE, 0, 0, 0};

// Filled at start-up by a function that depends on its argument alone, so the order in which files
// are initialised does not matter.
const std::array<uint8_t, COLLISION_SHAPE_BYTES> kShape = Em025SphereShape(150.0f);

const SAttackStatus kAttack[1] = {Em025Status(0, 3, 1800.0f, 0.0f, 60.0f, 2, 900.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1, 1)};

// One row per level index. The pick, 0 or 1, is added to the flight row, so at level index 0 the
// second split pattern is taken 90 times in 100.
constexpr float kSplitWeights[4][2] = {{10, 90}, {30, 70}, {30, 70}, {30, 70}};

}  // namespace

// The record is raw bytes: the kind at 0, then little-endian floats. The centre's x, y and z are
// left at zero, which puts the sphere at the origin of the matrix it follows.
std::array<uint8_t, 80> Em025SphereShape(float radius) {
  static_assert(COLLISION_SHAPE_BYTES == 80);
  std::array<uint8_t, 80> bytes{};
  bytes[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(&bytes[28], 1.0f);  // w of the centre
  WriteF32LE(&bytes[32], radius);
  return bytes;
}

// Rows 0, 3, 6, 9 fly 300 frames unsplit; the others 10 frames and give four fragment vectors.
const SEm025FlightEntry kEm025Flight[12][4] = {
    {{300, 0, 0, 0}, {}, {}, {}},
    {{10, 15, 0, 20}, {0, 3, 0, 30}, {0, -3, 0, 30}, {0, -15, 0, 20}},
    {{10, 0, 15, 20}, {0, 0, 3, 30}, {0, 0, -3, 30}, {0, 0, -15, 20}},
    {{300, 0, 0, 0}, {}, {}, {}},
    {{10, 15, 0, 20}, {0, 3, 0, 30}, {0, -3, 0, 30}, {0, -15, 0, 20}},
    {{10, 0, 15, 20}, {0, 0, 3, 30}, {0, 0, -3, 30}, {0, 0, -15, 20}},
    {{300, 0, 0, 0}, {}, {}, {}},
    {{10, 15, 0, 20}, {0, 7, 0, 30}, {0, 0, 0, 35}, {0, -7, 0, 30}},
    {{10, 0, 15, 20}, {0, 0, 7, 30}, {0, 0, 0, 35}, {0, 0, -7, 30}},
    {{300, 0, 0, 0}, {}, {}, {}},
    {{10, 3, -5, 30}, {0, -3, -5, 30}, {0, 3, 5, 30}, {0, -3, 5, 30}},
    {{10, -5, -3, 30}, {0, 5, 3, 30}, {0, 5, -3, 30}, {0, 0, -15, 20}},
};

// A missing player counts as 100000 away, so the small scatter still drops but no points are
// added. The distance limit is exclusive: damage 120 from 499 is near, from 500 it is far.
void Em025ShellHitReward(const FVECTOR* at, const FVECTOR* contact, float damage) {
  CPlayer* player = CEm025::MainPlayer();
  const float distance = player != nullptr ? Vu0Distance(&player->mPos, contact) : 100000.0f;
  const bool near = !(damage < 100.0f || distance >= 500.0f);
  ItemDropScatter(near ? 10 : 3, at, 100.0f);
  if (player != nullptr) player->GetStylishCount()->AddHitPoint(near ? EM025_NEAR_KEY : EM025_FAR_KEY, 0.0f, near ? 1500.0f : 500.0f);
}

CEm025Shl00::CEm025Shl00() {
  mSource = kSource;
  mLockOn.Init();
  Vu0UnitMatrix(&mMatrix);
}

// Setup reads the split flag to choose the flight row, so the flag has to be stored before Setup
// runs.
CEm025Shl00* CEm025Shl00::Create(CEm025* owner, int splitFlag) {
  CEm025Shl00* shell = CreatePooled<CEm025Shl00>(owner);
  if (shell != nullptr) shell->mSplitFlag = splitFlag;
  return shell;
}

void CEm025Shl00::AfterStep() {
  mPos = FVECTOR{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  SetEnemyYaw(this, 0x7FFF);
}

// Needs a living owner, since its bones, level and phase are read without a check. A body without
// bones lends its body matrix instead.
void CEm025Shl00::Setup() {
  CEm025* owner = Owner();
  const FMATRIX* bone0 = owner->mBodyBones > 0 ? owner->mpBodyBone[0]->mpWorld : &owner->mBodyMtx;
  mEffect[0] = CEffectBase::Create(3, 101, bone0, 0x10);
  mRunning[0] = mEffect[0].IsEmpty() ? 0 : 1;
  mMatrix = *bone0;
  InitCollision(kList, sizeof(kList), kShape.data(), static_cast<uint32_t>(kShape.size()), 3, kAttack, 1);
  // The sphere is given the address of mMatrix, not a copy, so moving the matrix moves the sphere.
  const FMATRIX* follow = &mMatrix;
  mCollision.SetCollision(0, -1, &follow, 1);
  const int level = owner->GetLevelIndex();
  const float rate = kEm025ChargeRate.value[owner->LevelRow()];
  // Both delays shrink by the same rate, which keeps the glow ahead of the launch: a rate of 2
  // gives 80 and 135 frames.
  mGlowDelay = 160.0f / rate;
  mLaunchDelay = 270.0f / rate;
  if (owner->mPhase == 0) {
    mFlightRow = level * 3 + mSplitFlag;
  } else {
    // Later phases choose between two patterns. Level index 2 with split flag 1 and choice 1 gives
    // row 2 * 3 + 1 + 1 = 8, a 10 frame flight whose fragments fan out in y.
    mSplitChoice = UtilRandomPick(2, kSplitWeights[level]);
    mFlightRow = level * 3 + mSplitFlag + mSplitChoice;
  }
  mFlightTime = mFlightTimeStart = kEm025Flight[mFlightRow][0].time;
  mMode = 0;
}

// UpdateSpeed comes first because the timers and moves below scale by mSpeed. Finished effects are
// dropped before the step, so mRunning and mEffect stay in agreement.
void CEm025Shl00::RunStep() {
  UpdateSpeed();
  for (int i = 0; i < 4; ++i) {
    if (mRunning[i] == 0 || mEffect[i].IsEmpty()) continue;
    if (mEffect[i].IsOver()) {
      mEffect[i].Clear();
      mRunning[i] = 0;
    }
  }
  switch (mMode) {
    case 0: Charge(); break;
    case 1: Fly(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

// The charge is abandoned as soon as the owner or its lead part is gone. mMatrix stays where Setup
// put it until the launch.
void CEm025Shl00::Charge() {
  CEm025* owner = Owner();
  const int lead = owner != nullptr ? owner->GetLeadPosition() : -1;
  if (owner == nullptr || lead < 0 || owner->mPartAlive[lead] == 0) {
    RequestKill();
    return;
  }
  const FMATRIX* bone0 = owner->mBodyBones > 0 ? owner->mpBodyBone[0]->mpWorld : &owner->mBodyMtx;
  if (mGlowDone == 0) {
    mGlowDelay -= mSpeed;
    if (mGlowDelay < 0.0f) {
      // Set before the effect is created, so a glow that finds no room is not tried again, unlike
      // the trail below.
      mGlowDone = 1;
      if (CEffectBase* glow = CEffectBase::Create(3, 97, bone0, 0)) {
        glow->mOwnRate = kEm025ChargeRate.value[owner->LevelRow()];
        mEffect[1] = glow;
        mRunning[1] = 1;
      }
    }
  }
  mLaunchDelay -= mSpeed;
  if (mLaunchDelay >= 0.0f) return;
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  CEffectBase* trail = CEffectBase::Create(3, 89, &unit, 0);
  if (trail == nullptr) return;  // tried again next frame
  trail->SetParent(&unit, &mMatrix, 0);
  trail->mEndFlag = 1;
  mEffect[2] = trail;
  mRunning[2] = 1;
  mMode = 1;
  // Rows 0 to 2 of a matrix are its axes and row 3 its position, so this is the bone's forward
  // axis.
  const FVECTOR z{(*bone0)[2][0], (*bone0)[2][1], (*bone0)[2][2], 0.0f};
  Vu0UnitVector(&mDirection, &z);
  mFlightSpeed = 0.7f;
  // Without this bone matrix the fireball starts from the place where it charged.
  if (const FMATRIX* lead4 = owner->PartBoneMatrix(lead, 4)) {
    mMatrix[3][0] = (*lead4)[3][0];
    mMatrix[3][1] = (*lead4)[3][1];
    mMatrix[3][2] = (*lead4)[3][2];
  }
  mEffect[3] = CEffectBase::Create(3, 72, bone0, 0);
  mRunning[3] = mEffect[3].IsEmpty() ? 0 : 1;
}

// The time limit is tested before contact and floor, so a fireball whose time is up splits even if
// it touched the player in the same frame.
void CEm025Shl00::Fly() {
  mFlightTime -= mSpeed;
  if (mFlightTime < 0.0f) {
    RequestKill();
    CEffectBase::Create(3, 237, &mMatrix, 0);
    if (mSplitFlag != 0) {
      // The fragments copy mMatrix and keep pointers into the constant flight table, so nothing of
      // theirs refers to this shell after it goes.
      for (int i = 0; i < 4; ++i) CEm025Shl02::Create(this, &kEm025Flight[mFlightRow][i]);
    }
    return;
  }
  const CCollision* volume = mCollision.GetVolume(0);
  const bool hitPlayer = volume != nullptr && (volume->mResult & 0x40) != 0;
  if (hitPlayer || mMatrix[3][1] < EM025_SHELL_FLOOR) {
    Burst();
    return;
  }
  mFlightSpeed = UtilAddLimit(mFlightSpeed, 6.0f, 0.7f * mSpeed);
  // The step is the square of the speed, which makes the start slow and the end fast: 0.7 moves
  // 0.49 a frame, 6 moves 36.
  const float step = mFlightSpeed * mFlightSpeed;
  // Steering lasts for the first 20 frames. A 300 frame flight steers until 280 are left; a 10
  // frame flight steers throughout.
  if (mFlightTimeStart - 20.0f < mFlightTime) {
    CPlayer* player = CEm025::MainPlayer();
    FVECTOR d{0.0f, 0.0f, 0.0f, 0.0f};
    if (player != nullptr) {
      // Aims 150 above the player's position and in x and y only. The length test avoids
      // normalising a zero vector.
      d = FVECTOR{player->mPos.x - mMatrix[3][0], player->mPos.y + 150.0f - mMatrix[3][1], 0.0f, 0.0f};
      if (Vu0Length(&d) > 0.0f) Vu0NormalizeSelf(&d);
    }
    // Forward is fixed to world -z, so steering only bends the path sideways and up or down, a
    // tenth of the way each frame.
    mDirection.z = -1.0f;
    mDirection.x = 0.9f * mDirection.x + 0.1f * d.x;
    mDirection.y = 0.9f * mDirection.y + 0.1f * d.y;
    FVECTOR z = mDirection;
    FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
    Vu0AxisMatrixZY(&mMatrix, &z, &hint);
    // Read back from the matrix so that direction and orientation agree; the fragments' vectors
    // are later turned by this matrix.
    mDirection = FVECTOR{mMatrix[2][0], mMatrix[2][1], mMatrix[2][2], 0.0f};
  }
  // Indexing from x relies on x, y and z lying next to each other in FVECTOR. The collision update
  // follows the move so that it uses the new position.
  for (int c = 0; c < 3; ++c) mMatrix[3][c] += (&mDirection.x)[c] * step * mSpeed;
  mCollision.Update(0, mSpeed);
}

void CEm025Shl00::Burst() {
  CEffectBase::Create(3, 237, &mMatrix, 0);
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  if (CEm025* owner = Owner()) UtilPlayEnemySe(55, &at, static_cast<int8_t>(owner->mId), 0, 1);
  RequestKill();
}

// Only hit type 0 with a contact point destroys the fireball; other hits leave it flying.
void CEm025Shl00::DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t) {
  if (status == nullptr || status->hitType != 0 || hit == nullptr) return;
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  Em025ShellHitReward(&at, hit, status->damage);
  CEffectBase::Create(3, 90, &mMatrix, 0);
  if (CEm025* owner = Owner()) UtilPlayEnemySe(55, &at, static_cast<int8_t>(owner->mId), 0, 1);
  (void)attacker;
  RequestKill();
}

// Effects still playing are asked to end and cut loose from their parent matrix, because the
// trail's parent is mMatrix inside this shell. Clearing the slots makes a second call harmless.
void CEm025Shl00::OnKillRequest() {
  for (int i = 0; i < 4; ++i) {
    CEffectBase* e = mEffect[i].Get();
    if (mRunning[i] != 0 && e != nullptr && !e->IsEnd()) {
      e->RequestKill();
      e->mpParentMatrix = nullptr;
      e->mLinkMode = 0;
    }
    mEffect[i].Clear();
    mRunning[i] = 0;
  }
}
