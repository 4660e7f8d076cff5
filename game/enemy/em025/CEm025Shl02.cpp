// A fragment of the chained boss's split fireball.
#include "game/enemy/em025/CEm025Shl02.h"

#include <array>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em025/CEm025.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Carries one fragment from the fireball's last position to its burst. Create copies the
// fireball's matrix, Setup turns the table entry into a fixed velocity with it, and RunStep moves
// the fragment along that line until one of its end conditions holds. A player's hit takes a
// separate way out through DamagePart, which pays the shared reward instead of calling Burst.
constexpr const char* kSource = "game/CEm025Shl02";
constexpr uint8_t kList[COLLISION_ENTRY_BYTES] = {COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE, 0, 0, 0};

const std::array<uint8_t, COLLISION_SHAPE_BYTES> kShape = Em025SphereShape(100.0f);

// Entry 0 the fragment's attack; 1 unused; 2 and 3 the far and near reward keys.
const SAttackStatus kAttack[4] = {
    Em025Status(0, 3, 720.0f, 0.0f, 60.0f, 7, 400.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1, 0),
    Em025Status(0, 3, 800.0f, 0.0f, 60.0f, 7, 400.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1, 0),
    Em025Status(2, 4, 0.0f, 0.0f, 0.0f, 0, 1000.0f, 8, 500.0f, 0.0f, 7.0f, 0.0f, 0, 0),
    Em025Status(2, 4, 0.0f, 0.0f, 0.0f, 0, 1000.0f, 8, 1500.0f, 0.0f, 7.0f, 0.0f, 0, 0),
};

// Whether the point lies inside the stage's collision grid; true without a stage to ask.
bool InsideGrid(const FVECTOR* p) {
  // A missing scenery or grid counts as inside too, so a fragment is not burst merely because
  // there is nothing to test against.
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpStage == nullptr) return true;
  CCollisionScr* scenery = mediator->mpStage->GetCollisionScr();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  return grid == nullptr || grid->IsInside(p, 0.0f);
}

}  // namespace

CEm025Shl02::CEm025Shl02() {
  mSource = kSource;
  mOwnerFirst = 0;
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mParentMatrix);
}

// The entry is kept by pointer, which suits the constant flight table; an entry in temporary
// storage would be gone when Setup reads it.
CEm025Shl02* CEm025Shl02::Create(CEm025Shl00* parent, const SEm025FlightEntry* entry) {
  CEm025Shl02* fragment = CreatePooled<CEm025Shl02>(parent->Owner());
  if (fragment == nullptr) return nullptr;
  fragment->mpEntry = entry;
  fragment->mParentMatrix = parent->mMatrix;
  return fragment;
}

void CEm025Shl02::Setup() {
  InitCollision(kList, sizeof(kList), kShape.data(), static_cast<uint32_t>(kShape.size()), 2, kAttack, 4);
  const FMATRIX* follow = &mMatrix;
  mCollision.SetCollision(0, -1, &follow, 1);
  Vu0UnitMatrix(&mMatrix);
  // Only the position is taken over; the fragment's own matrix stays unrotated.
  for (int c = 0; c < 3; ++c) mMatrix[3][c] = mParentMatrix[3][c];
  const FVECTOR v{mpEntry->x, mpEntry->y, mpEntry->z, 0.0f};
  // With w at 0 the vector is turned but not shifted by the matrix. The entry 15, 0, 20 under a
  // pure rotation gives a speed of 25 units a frame.
  Vu0ApplyMatrix(&mVelocity, &mParentMatrix, &v);
  mVelocity.w = 0.0f;
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  CEffectBase* trail = CEffectBase::Create(3, 48, &unit, 0x10);
  mTrail = trail;
  if (trail == nullptr) {
    RequestKill();
  } else {
    trail->SetParent(&unit, &mMatrix, 0);
    trail->mEndFlag = 1;
  }
  SetEnemyYaw(this, 0x7FFF);
}

void CEm025Shl02::RunStep() {
  EmSubCheckShellOwner(this);  // without an owner the frame still runs, and the fragment ends
  UpdateSpeed();
  const CCollision* volume = mCollision.GetVolume(0);
  // Read before the move, so it reflects the collision update of an earlier frame.
  const bool hitPlayer = volume != nullptr && (volume->mResult & 0x40) != 0;
  for (int c = 0; c < 3; ++c) mMatrix[3][c] += (&mVelocity.x)[c] * mSpeed;
  // A fragment that never sinks or meets the player ends after its life or outside the stage.
  mLife -= mSpeed;
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  // All conditions must hold to fly on. At mSpeed 1 the life of 60 reaches 0 on the 60th step,
  // which bursts the fragment.
  if (!hitPlayer && at.y >= EM025_SHELL_FLOOR && mLife > 0.0f && InsideGrid(&at)) {
    mCollision.Update(0, mSpeed);
    return;
  }
  Burst();
}

void CEm025Shl02::Burst() {
  CEffectBase::Create(3, 237, &mMatrix, 0);
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  // The sound needs an enemy id even when the owner has gone, so the boss's constant id stands in.
  const int8_t id = Owner() != nullptr ? static_cast<int8_t>(Owner()->mId) : static_cast<int8_t>(EM025_ENEMY_ID);
  UtilPlayEnemySe(29, &at, id, 0, 1);
  RequestKill();
}

// Stricter than the fireball: without an owner the hit is ignored, and neither reward nor removal
// follows.
void CEm025Shl02::DamagePart(const SAttackStatus* status, IActor*, const FVECTOR* hit, uint8_t) {
  if (Owner() == nullptr || status == nullptr || status->hitType != 0 || hit == nullptr) return;
  const FVECTOR at{mMatrix[3][0], mMatrix[3][1], mMatrix[3][2], 1.0f};
  Em025ShellHitReward(&at, hit, status->damage);
  CEffectBase::Create(3, 90, &mMatrix, 0);
  UtilPlayEnemySe(29, &at, static_cast<int8_t>(Owner()->mId), 0, 1);
  RequestKill();
}

// The trail's parent matrix lies inside this fragment, so the trail must not outlive it.
void CEm025Shl02::OnKillRequest() {
  mTrail.Kill();
}
