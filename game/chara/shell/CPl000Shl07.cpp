// The launcher's rocket.
#include "game/chara/shell/CPl000Shl07.h"

#include <cmath>

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Only the assertion reports use this name, together with the line number.
constexpr const char* kSource = "game/CPl000Shl07";
constexpr int kFlightRow = 45;
constexpr int kBlastRow = 48;
constexpr int kTrailEffect = 544;
constexpr int kExplosionEffect = 543;
constexpr int kBlastSound = 9;
constexpr int kBlastSoundSet = 9;
constexpr uint32_t kAttackReach = 0x100 | 0x4000;

enum : uint8_t { STEP_SETUP = 0, STEP_FLY = 1, STEP_EXPLODE = 2, STEP_END = 3 };

}  // namespace

// Returns null when a pointer argument is null or no shell is made. The shell copies only the
// pointers held in model, so the model and texture data must stay valid until Setup binds them
// from Move.
CPl000Shl07* CPl000Shl07::Create(CPlayer* owner, const FVECTOR* start, const FVECTOR* target, uint8_t type,
                                 const SPl000RocketModel& model) {
  if (owner == nullptr || start == nullptr || target == nullptr) return nullptr;
  CPl000Shl07* shell = CreateShell<CPl000Shl07>(owner);
  if (shell == nullptr) return nullptr;
  // A type of 3 or more is reported and becomes 0, which keeps the kSpeed lookup in bounds; the
  // rocket then still flies, at 13 units a frame.
  if (!KernelAssert(type < 3, "false", kSource, __LINE__)) type = 0;
  shell->mModel = model;
  shell->mStart = FVECTOR{start->x, start->y, start->z, 1.0f};
  shell->mTarget = FVECTOR{target->x, target->y, target->z, 1.0f};
  shell->mPos = shell->mStart;
  const FVECTOR toTarget{target->x - start->x, target->y - start->y, target->z - start->z, 0.0f};
  FVECTOR unit{};
  Vu0UnitVector(&unit, &toTarget);
  const float speed = kSpeed[type];
  // Setup points the matrix along this velocity and Fly moves by it unchanged, so it must be set
  // before the first Move.
  shell->mVector[1] = FVECTOR{unit.x * speed, unit.y * speed, unit.z * speed, 0.0f};
  return shell;
}

void CPl000Shl07::Setup() {
  mDraw.SetTexMode(1);
  mModelBound = mModel.model != nullptr && mDraw.SetModel(mModel.model, mModel.textures, mModel.texturesSize) ? 1 : 0;
  if (!KernelAssertMsg(mModelBound != 0, "false", "the rocket's model could not be bound", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mTarget.x - mStart.x, mTarget.z - mStart.z));
  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteEntry(&mList[2 * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 30.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 250.0f);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  // Testing the higher row covers the flight row too: a table of 49 rows holds both 45 and 48,
  // while one of 48 rows ends the shell here.
  if (!KernelAssert(table != nullptr && kBlastRow < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, nullptr);
  mCollision.SetAttackStatus(kFlightRow);
  mCollision.NewAttackNo();
  FVECTOR axis = mVector[1];
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  // The volumes follow mMatrix and the trail effect is attached to it, so Fly only has to rewrite
  // the position row. The third list entry is not set for the flight.
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
  mLaunch = mPos;
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kTrailEffect, &mMatrix, EFFECT_LINK_UNSCALED, true);
  mStep[0] = STEP_FLY;
}

void CPl000Shl07::OnKillRequest() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

void CPl000Shl07::Draw() {
  // The model is drawn in flight only, so it disappears as soon as the step changes to
  // STEP_EXPLODE.
  if (mModelBound != 0 && mStep[0] == STEP_FLY) mDraw.Draw(&mMatrix);
}

void CPl000Shl07::OnExit() { mDraw.Release(); }

// Setup takes up the first call and the flight begins on the next. Explode passes STEP_END on as
// the step after the blast, and that step requests the kill.
void CPl000Shl07::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case STEP_SETUP: Setup(); break;
    case STEP_FLY:
      UpdateSpeed();
      Fly();
      break;
    case STEP_EXPLODE:
      UpdateSpeed();
      Explode();
      break;
    case STEP_END: RequestKill(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl000Shl07::Fly() {
  const float dx = mPos.x - mLaunch.x;
  const float dy = mPos.y - mLaunch.y;
  const float dz = mPos.z - mLaunch.z;
  // The range is tested before the move. At 13 units a frame and an mSpeed of 1, 23 moves reach
  // 299 and the 24th reaches 312, so the next call explodes the rocket there.
  const bool far = std::sqrt(dx * dx + dy * dy + dz * dz) > kRange;
  if (far || (ResultOf(0) & PL000_RESULT_CONTACT) != 0 || (ResultOf(1) & kAttackReach) != 0) {
    mStep[0] = STEP_EXPLODE;
    mStep[1] = 0;
    // The blast starts in the same call, and the return skips the move, so it starts where the
    // rocket stopped.
    Explode();
    return;
  }
  mPos.x += mVector[1].x * mSpeed;
  mPos.y += mVector[1].y * mSpeed;
  mPos.z += mVector[1].z * mSpeed;
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CPl000Shl07::Explode() { BlastStep(&mBlastTimer, kExplosionEffect, kBlastRow, kBlastSound, kBlastSoundSet, STEP_END); }
