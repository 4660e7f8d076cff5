// The launcher's homing missile.
#include "game/chara/shell/CPl000Shl08.h"

#include <algorithm>
#include <cmath>

#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl08";
constexpr int kFlightRow = 46;
constexpr int kBlastRow = 49;
constexpr int kTrailEffect = 540;
constexpr int kExplosionEffect = 484;
constexpr float kNear = 50.0f;
constexpr float kProgressStart = 300.0f;
constexpr float kProgressStep = 500.0f;
constexpr uint32_t kAttackReach = 0x100 | 0x4000;
constexpr SShellMoveParam kClimb{40.0f, 0.0f, 0.0f, 80.0f, 180.0f, 1, 300.0f, 120};
constexpr SShellMoveParam kHoming{30.0f, 0.0f, 0.0f, 180.0f, 1.0f, 2400, 300.0f, 120};

enum : uint8_t { STEP_SETUP = 0, STEP_FLY = 1, STEP_EXPLODE = 2, STEP_END = 3 };

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Dropping the low 8 bits leaves 24, which a float holds exactly, so the result runs from 0 up to
// but not including 1.
float Random01() { return static_cast<float>(gMtRandom.GetU32() >> 8) / 16777216.0f; }

}  // namespace

// Neighbouring slots mirror each other: slots 0 and 1 roll by 18 degrees to either side, slots 4
// and 5 by 90.
const float CPl000Shl08::kSlotRoll[kSlots] = {-0.314159f, 0.314159f, -0.942478f, 0.942478f, -1.570796f,
                                              1.570796f,  -0.628318f, 0.628318f, -1.256637f, 1.256637f};

int16_t CPl000Shl08::AngleFromRadians(float radians) {
  const int32_t whole = static_cast<int32_t>(radians * 65536.0f / VU0_TWO_PI + 0.5f);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole)));
}

// The unsigned casts wrap the angle into 16 bits: 90 degrees gives 16384, and 270 gives 49152,
// which is stored as -16384.
int16_t CPl000Shl08::AngleFromDegrees(float degrees) {
  const int32_t whole = static_cast<int32_t>(degrees * 65536.0f / 360.0f + 0.5f);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole)));
}

// The key is the address of the row, so two different rows of a table get different keys and
// repeated hits of one row share theirs.
uint64_t CPl000Shl08::StyleKey(const SAttackStatus* status) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(status));
}

// The slot is stored as given; Setup checks it before it indexes kSlotRoll.
CPl000Shl08* CPl000Shl08::Create(CPlayer* owner, const FVECTOR* start, const FVECTOR* target, uint8_t flag,
                                 uint8_t slot) {
  if (owner == nullptr || start == nullptr || target == nullptr) return nullptr;
  CPl000Shl08* shell = CreateShell<CPl000Shl08>(owner);
  if (shell == nullptr) return nullptr;
  shell->mFlag = flag;
  shell->mSlot = slot;
  shell->mStart = FVECTOR{start->x, start->y, start->z, 1.0f};
  shell->mTarget = FVECTOR{target->x, target->y, target->z, 1.0f};
  shell->mPos = shell->mStart;
  return shell;
}

void CPl000Shl08::OnKillRequest() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

void CPl000Shl08::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  BookStyle(status, damage, factorA, factorB, killed, StyleKey(status));
}

// The nose follows mMove.velocity, so the velocity and mPos must be up to date before the call.
// The axis is a local copy, which leaves the velocity itself untouched.
void CPl000Shl08::BuildMatrix() {
  FVECTOR axis = mMove.velocity;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

void CPl000Shl08::Setup() {
  CPlayer* main = MainPlayer();
  if (!KernelAssert(main != nullptr, "pPlayer", kSource, __LINE__)) {
    RequestKill();  // no climb point without the main player
    return;
  }
  // A slot beyond the table is reported and takes the place of slot 0 in the ring, so the missile
  // still flies.
  if (!KernelAssert(mSlot < kSlots, "false", kSource, __LINE__)) mSlot = 0;
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (!KernelAssert(table != nullptr && kBlastRow < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // mPlanned is the length of the line from mStart to mTarget. GuidePoint measures along that
  // line, so the two must be changed together.
  mPlanned = Distance(mTarget, mStart);
  mProgress = 0.0f;
  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteEntry(&mList[2 * COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 20.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 30.0f);
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, nullptr);
  mCollision.SetAttackStatus(kFlightRow);
  mCollision.NewAttackNo();
  // The climb offset (0, 300, 300) turned about z by the slot's roll, then about y by the main
  // player's rotation, raised by 50.
  const float roll = kSlotRoll[mSlot];
  // For slot 0 and a player rotation of 0 the offset is about 92.7 to the side, 285.3 + 50 up and
  // 300 forward; slot 4 gives 300, 50 and 300.
  const float x1 = -300.0f * std::sin(roll);
  const float y1 = 300.0f * std::cos(roll);
  const float z1 = 300.0f;
  const float ry = main->mVector[0].y;
  mClimb = FVECTOR{main->mPos.x + x1 * std::cos(ry) + z1 * std::sin(ry), main->mPos.y + y1 + 50.0f,
                   main->mPos.z - x1 * std::sin(ry) + z1 * std::cos(ry), 1.0f};
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mClimb.x - mPos.x, mClimb.z - mPos.z));
  // This has to come before BuildMatrix, which takes its axis from the velocity.
  mMove.velocity = FVECTOR{mClimb.x - mPos.x, mClimb.y - mPos.y, mClimb.z - mPos.z, 0.0f};
  mVector[1] = mMove.velocity;
  BuildMatrix();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(0, -1, follow, 1);
  mCollision.SetCollision(1, -1, follow, 1);
  mLaunch = mPos;
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kTrailEffect, &mMatrix, EFFECT_LINK_UNSCALED, false);
  mLifetime = kLifetime;
  mTurnTimer = kTurnGrowthTime;
  mFirstLeg = 5.0f;
  mSecondLeg = 0;
  SetMoveParam(&kClimb);
  mStep[0] = STEP_FLY;
}

// Builds a frame whose z axis runs from mStart to mTarget, puts the point at that fraction of the
// line and shifts it at random. At fraction 0.3 the side offset lies within 280 and the height
// between 140 and 490; at 1 both are 0 and the point is the target. Each call draws two new random
// numbers, so the same fraction gives another point.
FVECTOR CPl000Shl08::GuidePoint(float fraction) const {
  const float rest = 1.0f - fraction;
  const float side = (Random01() - 0.5f) * 800.0f * rest;
  const float height = ((Random01() - 0.5f) * 500.0f + 450.0f) * rest;
  FVECTOR axis{mTarget.x - mStart.x, mTarget.y - mStart.y, mTarget.z - mStart.z, 0.0f};
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  FMATRIX frame;
  Vu0UnitMatrix(&frame);
  Vu0AxisMatrixZY(&frame, &axis, &up);
  const FVECTOR local{side, height, fraction * mPlanned, 0.0f};
  FVECTOR turned{};
  Vu0ApplyMatrix(&turned, &frame, &local);
  return FVECTOR{mStart.x + turned.x, mStart.y + turned.y, mStart.z + turned.z, 1.0f};
}

// Measures from the missile's present position, not from its start. A nearest distance of exactly
// 0 also returns false although out has been written, so out may be used only after true.
bool CPl000Shl08::NearestTarget(FVECTOR* out) const {
  const int count = CLockOnTarget::GetEntryNum();
  float best = 0.0f;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const CLockOnTarget* entry = CLockOnTarget::GetEntry(i);
    if (entry == nullptr) continue;
    const float d = Distance(entry->mPos, mPos);
    if (!found || d < best) {
      best = d;
      *out = entry->mPos;
      found = true;
    }
  }
  return found && best != 0.0f;
}

void CPl000Shl08::Move() {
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

// Runs in a fixed order: change of leg, timers, end conditions, choice of the guide point, then
// movement. A missile that has to explode returns before it is steered.
void CPl000Shl08::Fly() {
  if (mSecondLeg == 0) {
    mFirstLeg -= mSpeed;
    // With an mSpeed of 1 the count goes from 5 to 0 in five calls and below 0 on the sixth, which
    // already steers for the guide point.
    if (mFirstLeg < 0.0f) {
      mSecondLeg = 1;
      SetMoveParam(&kHoming);
      mProgress = kProgressStart;
      mGuide = GuidePoint(mPlanned > 0.0f ? mProgress / mPlanned : 1.0f);
    }
  }
  mLifetime -= mSpeed;
  mTurnTimer -= mSpeed;
  if (mTurnTimer < 0.0f) {
    mTurnTimer = kTurnGrowthTime;
    // The turn limit grows by 1820 each time the timer runs out. From 25487 up the sum would reach
    // or pass 27307, so the limit is set directly: 25000 becomes 26820, then 27307.
    mMove.maxTurn = mMove.maxTurn >= 25487 ? kTurnLimit : static_cast<int16_t>(mMove.maxTurn + kTurnGrowth);
  }
  if (Distance(mPos, mLaunch) > kRange || mLifetime < 0.0f || (ResultOf(0) & PL000_RESULT_CONTACT) != 0 ||
      (ResultOf(1) & kAttackReach) != 0) {
    mStep[0] = STEP_EXPLODE;
    mStep[1] = 0;
    Explode();
    return;
  }
  if (mSecondLeg != 0) {
    // A planned length of 0 counts as the end of the line, which avoids a division by zero.
    const auto fraction = [this] { return mPlanned > 0.0f ? std::min(mProgress / mPlanned, 1.0f) : 1.0f; };
    if (Distance(mPos, mGuide) < kNear) {
      // Reaching a guide point restarts the wait, so the turn limit grows only when the missile
      // goes 60 frames without reaching one.
      mTurnTimer = kTurnGrowthTime;
      FVECTOR nearest{};
      if (NearestTarget(&nearest)) {
        mTarget = nearest;
        mPlanned = Distance(mTarget, mStart);
      }
      // The progress carries over to a new target and is capped at the new length. On a line of
      // 1000 it goes 300, 800, 1000, and the last guide point is the target itself.
      mProgress = std::min(mProgress + kProgressStep, mPlanned);
      mGuide = GuidePoint(fraction());
    }
    if (Distance(mPos, mTarget) < kNear) {
      FVECTOR nearest{};
      if (NearestTarget(&nearest)) {
        mTarget = nearest;
        mPlanned = Distance(mTarget, mStart);
      } else {
        // Without a lock-on entry only the movement parameters change. mSecondLeg stays set, so
        // the missile still steers for mGuide and not for mClimb.
        SetMoveParam(&kClimb);
      }
      // The old guide point belonged to the previous line, so it is worked out again after the
      // target may have changed.
      mGuide = GuidePoint(fraction());
    }
  }
  const FVECTOR aim = mSecondLeg != 0 ? mGuide : mClimb;
  MoveConstSpeed(&aim, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
  // The matrix is rebuilt from the new velocity and position before the collision update, because
  // the volumes follow it.
  BuildMatrix();
  mYaw = AngleFromRadians(std::atan2(mMove.velocity.x, mMove.velocity.z));
  mCollision.Update(0, mSpeed);
}

// The numbers 10 and 9 stand where the rocket passes its blast sound and sound set.
void CPl000Shl08::Explode() { BlastStep(&mBlastTimer, kExplosionEffect, kBlastRow, 10, 9, STEP_END); }
