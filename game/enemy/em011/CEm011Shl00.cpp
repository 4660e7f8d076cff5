// The shielded flyer's shot.
#include "game/enemy/em011/CEm011Shl00.h"

#include <array>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em011/CEm011.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/LittleEndian.h"

namespace {

constexpr int kEnemyId = EM011_ENEMY_ID;
// The flight volumes: a push sphere and an attack sphere of radius 30; the burst sphere of 300.
constexpr uint8_t kList[3 * COLLISION_ENTRY_BYTES] = {4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};

// Builds one zeroed record per sphere and fills in the kind, a 1.0 at offset 28 and the radius at
// offset 32. The centre stays at zero, so the volumes sit on the matrix they follow.
std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> MakeShapes() {
  std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> bytes{};
  const float radius[2] = {30.0f, 300.0f};
  for (int i = 0; i < 2; ++i) {
    uint8_t* record = &bytes[i * COLLISION_SHAPE_BYTES];
    record[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(record + 28, 1.0f);
    WriteF32LE(record + 32, radius[i]);
  }
  return bytes;
}
const std::array<uint8_t, 2 * COLLISION_SHAPE_BYTES> kShapes = MakeShapes();

constexpr int kFlightAttack = 3;
constexpr int kBurstAttack = 6;

}  // namespace

CEm011Shl00::CEm011Shl00() {
  mKind = ACTOR_KIND_ENEMY_SHELL;
  SetEnemyYaw(this, 0);
  Vu0UnitMatrix(&mMatrix);
}

// Both pointers are read without a check, so they must not be null. The work is usable only after
// End succeeds; a failure there or in Start returns null. mVector[1] receives the velocity, which
// Move scales by the frame's speed.
CEm011Shl00* CEm011Shl00::Create(const FVECTOR* start, const FVECTOR* aim) {
  CWorkPull pull;
  CEm011Shl00* shot = pull.Start<CEm011Shl00>(EM011_SHOT_WORK_LIST);
  if (shot == nullptr) return nullptr;
  if (!pull.End()) return nullptr;
  shot->mFrom = *start;
  shot->mTo = *aim;
  FVECTOR dir{aim->x - start->x, aim->y - start->y, aim->z - start->z, 0.0f};
  Vu0NormalizeSelf(&dir);
  shot->mVector[1] = FVECTOR{dir.x * EM011_SHOT_SPEED, dir.y * EM011_SHOT_SPEED, dir.z * EM011_SHOT_SPEED, 0.0f};
  shot->mPos = *start;
  shot->mPos.w = 1.0f;
  return shot;
}

// The matrix is a local copy of the position without rotation, and no parent is set, so the effect
// is placed where the shot is now.
CEffectBase* CEm011Shl00::EffectAtPosition(int no) {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][0] = mPos.x;
  at.m[3][1] = mPos.y;
  at.m[3][2] = mPos.z;
  return CEffectBase::Create(3, no, &at, 0x10);
}

// Runs on the first Move, not in Create. Only volumes 0 and 1 are registered here; volume 2 waits
// for the burst. Volumes and trail are tied to mMatrix, so from here on a change of mPos must be
// copied into its last row, as the flight step does.
void CEm011Shl00::Arm() {
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mTo.x - mFrom.x, mTo.z - mFrom.z)));
  mCollision.Init(kList, sizeof(kList), kShapes.data(), static_cast<uint32_t>(kShapes.size()), 3, kEm011AttackTable,
                  7, this, nullptr);
  mCollision.SetAttackStatus(kFlightAttack);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
  FVECTOR z = mVector[1];
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&mMatrix, &z, &up);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
  mStartPos = mPos;
  CEffectBase* trail = CEffectBase::Create(3, 400, nullptr, 0x10);
  if (trail != nullptr) trail->SetParent(nullptr, &mMatrix, 3);
  mEffect[EM011_SHOT_TRAIL] = trail;
}

// The burst effect is left out on purpose of this loop, so it can outlast the shot. Clearing the
// references lets the linger step call this again on later moves without effect.
void CEm011Shl00::KillTrailAndHit() {
  for (int e : {EM011_SHOT_TRAIL, EM011_SHOT_HIT}) {
    if (CEffectBase* effect = mEffect[e].Get()) {
      effect->mEndFlag = 1;
      effect->RequestKill();
    }
    mEffect[e].Clear();
  }
}

void CEm011Shl00::Move() {
  UpdateSpeed();
  const float spd = mSpeed;
  switch (mStep[0]) {
    case EM011_SHOT_ARM:
      mStep[0] = EM011_SHOT_FLY;
      Arm();
      break;
    case EM011_SHOT_FLY: {
      const float dx = mPos.x - mStartPos.x;
      const float dy = mPos.y - mStartPos.y;
      const float dz = mPos.z - mStartPos.z;
      const CCollision* first = mCollision.GetVolume(0);
      const bool hit = first != nullptr && (first->mResult & (0x10000u | 0x20000u)) != 0;
      // Range and hit are tested before moving, and the hit comes from the last collision update.
      // At speed 1 a step is 50, so 40 steps cover 2000; the test is strict, so the shot can pass
      // the range by up to one step.
      if (dx * dx + dy * dy + dz * dz > EM011_SHOT_RANGE * EM011_SHOT_RANGE || hit) {
        mStep[0] = EM011_SHOT_STOPPED;
        mTimer = 30.0f;
        mEffect[EM011_SHOT_HIT] = EffectAtPosition(872);
        UtilPlayEnemySe(36, &mPos, kEnemyId, 0, 0);
      } else {
        mPos.x += mVector[1].x * spd;
        mPos.y += mVector[1].y * spd;
        mPos.z += mVector[1].z * spd;
        mMatrix.m[3][0] = mPos.x;
        mMatrix.m[3][1] = mPos.y;
        mMatrix.m[3][2] = mPos.z;
      }
      break;
    }
    case EM011_SHOT_STOPPED:
      mTimer -= spd;
      if (mTimer < 0.0f) {
        mStep[1] = 0;
        mStep[0] = EM011_SHOT_LINGER;
        mTimer2 = 30.0f;
        // The flight volumes stay registered through the stopped step and go only here, before the
        // burst volume is set.
        mCollision.ReleaseAll();
      }
      break;
    case EM011_SHOT_LINGER:
      mTimer2 -= spd;
      // At speed 1 this timer of 30 runs out on the 31st move of the linger step and the burst's
      // 32 on the 33rd, so trail and hit effect end two moves before the burst volume appears.
      if (mTimer2 < 0.0f) KillTrailAndHit();
      switch (mStep[1]) {
        case 0:
          mStep[1] = 1;
          mTimer = 32.0f;
          mEffect[EM011_SHOT_BURST] = EffectAtPosition(871);
          [[fallthrough]];
        case 1:
          mTimer -= spd;
          if (mTimer < 0.0f) {
            mStep[1] = 2;
            mTimer = 20.0f;
            // The burst's attack status and a new attack number are set before its volume is
            // registered. The 20 that follow are how long the volume stays, as the end step
            // releases it.
            mCollision.SetAttackStatus(kBurstAttack);
            mCollision.NewAttackNo();
            const FMATRIX* follow[1] = {&mMatrix};
            mCollision.SetCollision(2, -1, follow, 1);
            UtilPlayEnemySe(39, &mPos, kEnemyId, 0, 0);
          }
          break;
        case 2:
          mTimer -= spd;
          if (mTimer < 0.0f) {
            mStep[1] = 0;
            mStep[0] = EM011_SHOT_END;
          }
          break;
        default:
          break;
      }
      break;
    case EM011_SHOT_END:
      mCollision.ReleaseAll();
      RequestKill();
      break;
    default:
      break;
  }
  mCollision.Update(0, spd);
}

// The trail hangs on this object's matrix, so it has to be ended with the shot even when something
// else asks for the kill.
void CEm011Shl00::OnKillRequest() { KillTrailAndHit(); }
