/*
 * Carries a beam along a straight line over the arena in two legs. The first Move runs Setup,
 * which has Points work out both ends of the line and hangs the effects on three matrices; if that
 * fails the shell is killed. Then mStep[1] picks the leg: a glide to mStart that holds there until
 * the boss gives the sign, and, after mDelay, the sweep to mEnd, where the shell is removed. Each
 * frame Fly moves mPos, BuildMatrices copies it into the matrices, and only then is the volume
 * updated.
 */
#include "game/enemy/em028/CEm028Shl07.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028Shl07";
// Sideways offsets of the pillars, a row for each mSelector and a column for each mEntry;
// kOffset0Count tells how many columns of a row are in use, the zeros behind them being padding.
constexpr float kOffset0[3][9] = {{0, 250, -250, 500, -500, 750, -750, 1000, -1000},
                                  {0, 250, -250, 500, -500, 750, -750, 0, 0},
                                  {125, -125, 375, -375, 425, -425, 0, 0, 0}};
constexpr int kOffset0Count[3] = {9, 7, 6};
constexpr float kOffset1[2] = {-400.0f, 400.0f};
constexpr float kRoll1[2] = {90.0f, -90.0f};
constexpr float kHeight1[4] = {50.0f, 300.0f, 100.0f, 200.0f};
constexpr float kArrive[2] = {20.0f, 50.0f};
constexpr float kMaxStep[2] = {10.0f, 20.0f};
constexpr float kAccel[2] = {2.0f, 1.0f};

// Turns a sideways x and a forward z by the yaw, 65536 being a full turn. With yaw 16384, x 250
// and z 100 come out as x 100 and z -250.
FVECTOR Turned(int16_t yaw, float x, float z) {
  const float r = static_cast<float>(yaw) * (6.2831855f / 65536.0f);
  return FVECTOR{x * std::cos(r) + z * std::sin(r), 0.0f, -x * std::sin(r) + z * std::cos(r), 0.0f};
}

}  // namespace

CEm028Shl07* CEm028Shl07::Create(CEm028* owner, const FVECTOR* position, int form, int entry, int selector,
                                 float delay) {
  CEm028Shl07* shell = Em028SpawnShell<CEm028Shl07>(owner);
  if (shell == nullptr) return nullptr;
  shell->mPos = position != nullptr ? *position : owner != nullptr ? owner->mPos : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  shell->mPos.w = 1.0f;
  shell->mForm = form;
  shell->mEntry = static_cast<uint8_t>(entry);
  shell->mSelector = static_cast<uint8_t>(selector);
  shell->mDelay = delay;
  Vu0UnitMatrix(&shell->mBeamMatrix);
  Vu0UnitMatrix(&shell->mMarkerMatrix);
  return shell;
}

// Both ends lie along the yaw from boss to player, 100 and 2600 ahead of mPos, shifted sideways by
// the offset. False means a selector outside the table; Setup then leaves mStep[0] at 0 and Move
// kills the shell.
bool CEm028Shl07::Points() {
  CPlayer* player = EmMainPlayer();
  const CEm028* boss = Boss();
  const FVECTOR from = boss != nullptr ? boss->mPos : mPos;
  mYaw = player != nullptr ? UtilCalcRotYToTarget(&player->mPos, &from) : 0;
  const float base = boss != nullptr ? boss->mGroundHeight : mPos.y;
  // The sweep ends at the height of the player's ground, whether he stands or jumps.
  const float playerGround = player != nullptr ? player->mFloorHeight : 0.0f;
  float offset = 0.0f;
  float height = 0.0f;
  // The masks keep the indices inside the tables: entry 1 with selector 2 gives offset 400 and
  // height 100.
  if (mForm == 1) {
    offset = kOffset1[mEntry & 1];
    height = kHeight1[mSelector & 3];
  } else {
    if (!KernelAssert(mSelector <= 2, "false", kSource, 231)) return false;
    offset = mEntry < kOffset0Count[mSelector] ? kOffset0[mSelector][mEntry] : 0.0f;
    height = 400.0f;
  }
  const FVECTOR a = Turned(mYaw, offset, 100.0f);
  const FVECTOR b = Turned(mYaw, offset, 2600.0f);
  mStart = FVECTOR{mPos.x + a.x, base + height, mPos.z + a.z, 1.0f};
  mEnd = FVECTOR{mPos.x + b.x, playerGround + height, mPos.z + b.z, 1.0f};
  return true;
}

void CEm028Shl07::SetVolume() {
  if (mForm == 1 && mEntry == 1) return;  // the second bar of a pair carries none
  mCollision.ReleaseAll();
  if (mForm == 0) {
    SetShape(0, COLLISION_KIND_CYLINDER, {0.0f, -600.0f, 0.0f, 1.0f, 600.0f, 30.0f});
  } else if (mForm == 1) {
    SetShape(0, COLLISION_KIND_CAPSULE, {0.0f, 0.0f, 0.0f, 1.0f, 800.0f, 0.0f, 0.0f, 1.0f, 30.0f});
  } else {
    KernelAssert(false, "false", kSource, 778);
    return;
  }
  Arm(0, 7, -1, &mBeamMatrix);
}

void CEm028Shl07::BuildMatrices() {
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  FVECTOR axis = mDir;
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
  // The beam matrix takes only the yaw, so the beam does not tilt when the flight slopes; the
  // marker keeps height 100.
  Vu0UnitMatrix(&mBeamMatrix);
  Vu0RotMatrixY(&mBeamMatrix, &mBeamMatrix, static_cast<float>(mYaw) * (6.2831855f / 65536.0f));
  mBeamMatrix.m[3][0] = mPos.x;
  mBeamMatrix.m[3][1] = mPos.y;
  mBeamMatrix.m[3][2] = mPos.z;
  Vu0UnitMatrix(&mMarkerMatrix);
  mMarkerMatrix.m[3][0] = mPos.x;
  mMarkerMatrix.m[3][1] = 100.0f;
  mMarkerMatrix.m[3][2] = mPos.z;
}

void CEm028Shl07::Setup() {
  static constexpr int kOrb[3] = {203, 251, 235};
  mEffect[0] = CEffectBase::Create(0, kOrb[gMtRandom.GetU32() % 3u], nullptr, 0x10);
  // Each early return leaves mStep[0] at 0, which Move reads as failure.
  if (mEffect[0].IsEmpty()) return;
  if (CEffectBase* effect = mEffect[0].Get()) effect->SetParent(nullptr, &mMatrix, 1);
  if (!Points()) return;
  mStep[0] = 1;
  FVECTOR d{mStart.x - mPos.x, mStart.y - mPos.y, mStart.z - mPos.z, 0.0f};
  if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) Vu0NormalizeSelf(&d);
  mDir = d;
  BuildMatrices();
  // The beam is drawn on the matrix its volume follows: a pillar (form 0) upright, a bar (form 1)
  // rolled onto its side across the sweep, where it strikes.
  FMATRIX roll;
  Vu0UnitMatrix(&roll);
  if (mForm == 1) Vu0RotMatrixZ(&roll, &roll, kRoll1[mEntry & 1] * 0.0174533f);
  CEffectBase* beam = CEffectBase::Create(3, 430, nullptr, 0x10);
  if (beam != nullptr) beam->SetParent(&roll, &mBeamMatrix, EFFECT_LINK_WHOLE);
  mBeam = beam;
  if (mForm == 0) {
    CEffectBase* marker = CEffectBase::Create(3, 801, nullptr, 0x10);
    if (marker != nullptr) marker->SetParent(nullptr, &mMarkerMatrix, 1);
    mMarker = marker;
  }
}

int CEm028Shl07::Fly(int index, const FVECTOR& target) {
  FVECTOR d{target.x - mPos.x, target.y - mPos.y, target.z - mPos.z, 0.0f};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (dist < kArrive[index]) return 1;
  // A timer that runs out exactly at 0 has run out too (it would never fall below 0 and the
  // flight would never time out).
  if (mFlight > 0.0f) {
    mFlight -= mSpeed;
    // The time-out is returned once; with mFlight at 0 or below the timer is skipped and the
    // flight goes on, as on leg 0, whose result Move ignores.
    if (!(mFlight > 0.0f)) return 2;
  }
  mDir = FVECTOR{d.x / dist, d.y / dist, d.z / dist, 0.0f};
  mFlySpeed = std::min(mFlySpeed + kAccel[index] * mSpeed, kMaxStep[index]);
  // The step is the square of the speed, capped: on leg 1 from rest at mSpeed 1 it goes 1, 4, 9,
  // 16, 20. mFlySpeed carries over from leg 0, so a sweep after a glide at full speed starts at 20
  // at once.
  const float step = std::min(mFlySpeed > 1.0f ? mFlySpeed * mFlySpeed : mFlySpeed, kMaxStep[index]);
  mPos.x += mDir.x * step * mSpeed;
  mPos.y += mDir.y * step * mSpeed;
  mPos.z += mDir.z * step * mSpeed;
  return 0;
}

void CEm028Shl07::Sound() {
  mSound -= mSpeed;
  if (mSound < 0.0f) {
    UtilPlayEnemySe(31, &mPos, EM028_ENEMY_ID, 0, 0);
    mSound = 50.0f;
  }
}

void CEm028Shl07::Move() {
  switch (mStep[0]) {
    case 0:
      UpdateSpeed();
      Setup();
      if (mStep[0] != 1) {
        RequestKill();
        return;
      }
      break;
    case 1:
      UpdateSpeed();
      break;
    default:
      KernelAssert(false, "false", kSource, 174);
      return;
  }
  if (!KeepAlive(0)) return;
  if (mBeam.IsOver()) {
    RequestKill();
    return;
  }
  if (mHasOwner != 0 && OwnerInReaction()) {
    RequestKill();
    return;
  }
  switch (mStep[1]) {
    case 0:
      if (mStep[2] == 0) {
        mFlight = 120.0f;
        SetVolume();
        UtilPlayEnemySe(31, &mPos, EM028_ENEMY_ID, 0, 0);
        mSound = 50.0f;
        mStep[2] = 1;
      } else if (mStep[2] != 1) {
        KernelAssert(false, "false", kSource, 513);
        break;
      }
      Sound();
      // Within 20 of mStart Fly stops moving, so the orb hangs there while it waits.
      Fly(0, mStart);
      // A boss that is gone or has left action 25 also releases the sweep, so the orb does not
      // wait for a flash that will not come.
      if (const CEm028* boss = Boss(); boss == nullptr || boss->mFlashMemory > 0.0f || boss->Action() != 25) {
        mStep[1] = 1;
        mStep[2] = 0;
      }
      break;
    case 1:
      if (mStep[2] == 0) {
        // With a delay of 0 the first pass already goes below 0, and the sweep moves from the next
        // frame.
        mDelay -= mSpeed;
        if (mDelay < 0.0f) {
          mFlight = 300.0f;
          mStep[2] = 1;
        }
        Sound();
      } else if (mStep[2] == 1) {
        Sound();
        if (Fly(1, mEnd) != 0) {
          RequestKill();
          return;
        }
      } else {
        KernelAssert(false, "false", kSource, 562);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 444);
      break;
  }
  BuildMatrices();
  mCollision.Update(0, mSpeed);
}

void CEm028Shl07::OnKillRequest() {
  CEm028Shell::OnKillRequest();
  mBeam.Kill();
  mMarker.Kill();
}
