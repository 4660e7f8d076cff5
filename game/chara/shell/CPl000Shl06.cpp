// The Laser's lock-on shots.
#include "game/chara/shell/CPl000Shl06.h"

#include <cmath>

#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Fires homing shots at locked targets and flies each one on its own. FireVolley collects the
// targets and calls Create once per shot; a volley shot launches toward a waypoint, waits out its
// delay and then dashes at its target, while a straight shot starts in the dash. After the first
// Move has run Setup, each update checks for a hit, refreshes the target point, runs the current
// phase and only then rebuilds the matrix and updates the collision.
constexpr const char* kSource = "game/CPl000Shl06";
constexpr int kVolleyRow = 27;
constexpr int kStraightRow = 51;
constexpr uint32_t kMask = 0x30504;
constexpr int kSoundSet = 7;
constexpr SShellMoveParam kLaunch{10.0f, 0.0f, 0.0f, 15.0f, 0.0f, 512, 10.0f, 15};
constexpr SShellMoveParam kWait{2.0f, 0.0f, 0.0f, 300.0f, 0.0f, 512, 10.0f, 300};
constexpr SShellMoveParam kDash{65.0f, 0.0f, 0.0f, 120.0f, 0.0f, 0, 50.0f, 120};

// Rotates about the vertical axis: a quarter turn takes (0, 0, 10) to (10, 0, 0). Height is kept,
// and w is set to 0 because the result is a direction.
FVECTOR TurnByYaw(const FVECTOR& v, int16_t yaw) {
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  return FVECTOR{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 0.0f};
}

}  // namespace

// Slot 8 keeps slot 7's launch direction.
const FVECTOR CPl000Shl06::kLaunchDirection[kSlots] = {
    {0.0f, 0.0f, 10.0f, 0.0f},   {10.0f, 50.0f, 10.0f, 0.0f}, {-10.0f, 50.0f, 10.0f, 0.0f},
    {20.0f, 40.0f, 10.0f, 0.0f}, {-20.0f, 40.0f, 10.0f, 0.0f}, {30.0f, 30.0f, 10.0f, 0.0f},
    {-30.0f, 30.0f, 10.0f, 0.0f}, {40.0f, 20.0f, 10.0f, 0.0f}, {40.0f, 20.0f, 10.0f, 0.0f},
    {50.0f, 10.0f, 10.0f, 0.0f}};
// Slots 1 and 2, 3 and 4, 5 and 6, 7 and 8 mirror each other in X, so a volley spreads to both
// sides; slots 0 and 9 have no partner.
const FVECTOR CPl000Shl06::kWaypointOffset[kSlots] = {
    {0.0f, 0.0f, 50.0f, 0.0f},     {250.0f, 0.0f, 50.0f, 0.0f},  {-250.0f, 0.0f, 50.0f, 0.0f},
    {150.0f, 150.0f, 50.0f, 0.0f}, {-150.0f, 150.0f, 50.0f, 0.0f}, {50.0f, 200.0f, 50.0f, 0.0f},
    {-50.0f, 200.0f, 50.0f, 0.0f}, {100.0f, 150.0f, 50.0f, 0.0f}, {-100.0f, 150.0f, 50.0f, 0.0f},
    {200.0f, 50.0f, 50.0f, 0.0f}};

// The row's address is the key, so hits with the same attack row share one key.
uint64_t CPl000Shl06::StyleKey(const SAttackStatus* status) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(status));
}

// Returns false only when the owner or muzzle is null; true does not promise that a shot was made,
// as Create's result is not checked.
bool CPl000Shl06::FireVolley(CPlayer* owner, const FMATRIX* muzzle) {
  if (owner == nullptr || muzzle == nullptr) return false;
  const FVECTOR local{-54.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR start{};
  Vu0ApplyMatrix(&start, muzzle, &local);
  start.w = 1.0f;
  FMATRIX flash;
  Vu0UnitMatrix(&flash);
  Vu0RotMatrixY(&flash, &flash, static_cast<float>(owner->mYaw) * VU0_RAD_PER_ANGLE16);
  flash[3][0] = start.x;
  flash[3][1] = start.y;
  flash[3][2] = start.z;
  const int playerNo = owner->GetPlayerNo();
  // A split player counts no multi-lock targets and so always takes the single-shot branch.
  const int count = owner->IsSplitPlayer() ? 0 : CLockOnTarget::CountMultiLock(playerNo);
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, count >= 2 ? 916 : 906, &flash);
  bool ahead = false;
  if (count >= 2) {
    for (int i = 0; i < count; ++i) {
      FVECTOR at{};
      CLockOnTarget* target = CLockOnTarget::GetMultiTarget(playerNo, i, &at);
      if (target == nullptr) {
        // An empty entry is skipped, but if it is the last one a shot straight ahead takes its
        // place: with three entries and the third empty, two homing shots and one forward shot
        // leave.
        if (i == count - 1) ahead = true;
        continue;
      }
      // The slot wraps when there are more targets than slots. The delay grows by one step per
      // entry, so the shots dash one after another.
      Create(owner, &start, i % kSlots, target, &at, static_cast<float>(i + 1) * kDelayStep, 0);
    }
  } else {
    FVECTOR at{};
    CLockOnTarget* target = nullptr;
    if (count == 1) {
      // One multi-lock target comes first; the ordinary lock-on target is used only when there is
      // none.
      target = CLockOnTarget::GetMultiTarget(playerNo, 0, &at);
    } else if (owner->mLockFlag != 0 && owner->mpLockTarget != nullptr) {
      target = owner->mpLockTarget;
      at = owner->mLockOnPos;
    }
    if (target != nullptr) {
      Create(owner, &start, 0, target, &at, 0.0f, 1);
    } else {
      ahead = true;
    }
  }
  if (ahead) {
    const FVECTOR forward = TurnByYaw(FVECTOR{0.0f, 0.0f, kStraightDistance, 0.0f}, owner->mYaw);
    // The start height is kept, so this shot flies level whatever the muzzle's tilt.
    const FVECTOR point{start.x + forward.x, start.y, start.z + forward.z, 1.0f};
    Create(owner, &start, 0, nullptr, &point, kDelayStep, 1);
  }
  return true;
}

// The target may be null, in which case the shot heads for the fixed point. A null owner, start or
// point makes no shot.
CPl000Shl06* CPl000Shl06::Create(CPlayer* owner, const FVECTOR* start, int32_t slot, CLockOnTarget* target,
                                 const FVECTOR* targetPoint, float delay, uint8_t straight) {
  if (owner == nullptr || start == nullptr || targetPoint == nullptr) return nullptr;
  CPl000Shl06* shot = CreateShell<CPl000Shl06>(owner);
  if (shot == nullptr) return nullptr;
  // The slot indexes both direction tables, so a bad one is reported and replaced by 0.
  if (!KernelAssert(slot >= 0 && slot < kSlots, "false", kSource, __LINE__)) slot = 0;
  shot->mPos = FVECTOR{start->x, start->y, start->z, 1.0f};
  shot->mSlot = slot;
  shot->mpTarget = target;
  shot->mTargetPoint = FVECTOR{targetPoint->x, targetPoint->y, targetPoint->z, 1.0f};
  shot->mDelay = delay;
  shot->mStraight = straight;
  return shot;
}

void CPl000Shl06::OnKillRequest() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

void CPl000Shl06::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  BookStyle(status, damage, factorA, factorB, killed, StyleKey(status));
}

void CPl000Shl06::LoadBlock(const SShellMoveParam& block) {
  SetMoveParam(&block);
  mMove.homing = 1;
  // The launch and dash phases count mSpare down and end when it drops below 0; the wait phase
  // goes by mDelay instead.
  mSpare = static_cast<float>(block.extra);
}

void CPl000Shl06::TurnedLaunchDirection() {
  mLaunchDir = TurnByYaw(kLaunchDirection[mSlot], mYaw);
  mMove.velocity = mLaunchDir;
  Vu0DirToRot(&mVector[0], &mLaunchDir);
}

// Swaps the attached effect, letting go of the old one first. On failure the kill is already
// requested, so a caller that gets false must stop at once.
bool CPl000Shl06::ReplaceEffect(int kind, int no) {
  ReleaseEffect(&mEffect);
  mEffect = AttachEffect(kind, no, &mMatrix, EFFECT_LINK_WHOLE, false);
  if (!mEffect.IsEmpty()) return true;
  RequestKill();
  return false;
}

void CPl000Shl06::BuildMatrix() {
  FVECTOR axis = mMove.velocity;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

// Leaves step 0 only when the effect, the owner and the attack row are all there; otherwise it
// requests the kill and no collision is armed.
void CPl000Shl06::Setup() {
  CPlayer* owner = GetPlayer();
  mEffect = AttachEffect(EFFECT_KIND_VALUE, 211, &mMatrix, EFFECT_LINK_WHOLE, false);
  const int row = mStraight != 0 ? kStraightRow : kVolleyRow;
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (owner == nullptr || mEffect.IsEmpty() ||
      !KernelAssert(table != nullptr && row < rows, "row < rows", kSource, __LINE__)) {
    RequestKill();
    return;
  }
  // The yaw is taken once: an owner who turns later does not bend the launch or the waypoint.
  mYaw = owner->mYaw;
  if (mStraight == 0) {
    TurnedLaunchDirection();
    LoadBlock(kLaunch);
    const FVECTOR offset = TurnByYaw(kWaypointOffset[mSlot], mYaw);
    // With a yaw of 0, slot 1 gets a waypoint 250 along X and 50 along Z from the start.
    mWaypoint = FVECTOR{mPos.x + offset.x, mPos.y + offset.y, mPos.z + offset.z, 1.0f};
    mPhase = PHASE_LAUNCH;
    PlaySound(2, kSoundSet, mPos);
  } else {
    const FVECTOR toTarget{mTargetPoint.x - mPos.x, mTargetPoint.y - mPos.y, mTargetPoint.z - mPos.z, 0.0f};
    Vu0UnitVector(&mMove.velocity, &toTarget);
    Vu0DirToRot(&mVector[0], &mMove.velocity);
    LoadBlock(kDash);
    mHomingActive = 1;
    mPhase = PHASE_DASH;
    PlaySound(0, kSoundSet, mPos);
    // Needed before the swap, so that the new effect is attached to a matrix that already has the
    // shot's place and heading.
    BuildMatrix();
    if (!ReplaceEffect(1, 1375)) return;
  }
  BuildMatrix();
  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 0);
  Pl000WriteSphere(mShape, 0.0f, 0.0f, 0.0f, 5.0f);
  ArmPairCollision(mList, sizeof(mList), mShape, sizeof(mShape), table + row, rows - row, kMask);
  mStep[0] = 1;
}

void CPl000Shl06::Move() {
  if (mStep[0] == 0) {
    // The owner is required only up to setup; after that the shot flies on without one.
    if (!KeepOwner()) return;
    Setup();
    return;
  }
  UpdateSpeed();
  // Either volume can end the shot. The test comes before any movement, so the burst appears where
  // the hit was found.
  if (((ResultOf(0) | ResultOf(1)) & (PL000_RESULT_ENEMY | PL000_RESULT_CONTACT)) != 0) {
    CEffectBase::CreateLink(EFFECT_KIND_VALUE, 515, &mMatrix, EFFECT_LINK_POSITION, 0);
    PlaySound(9, kSoundSet, mPos);
    RequestKill();
    return;
  }
  // A shot whose owner died keeps its last target point.
  if (CPlayer* owner = GetPlayer(); owner != nullptr && mpTarget != nullptr) {
    // Membership is tested before the pointer is read, since a target may have left the list. The
    // pointer is then dropped for good and the last known point stays the goal.
    if (CLockOnTarget::Contains(owner->GetPlayerNo(), mpTarget)) {
      mTargetPoint = mpTarget->mPos;
      mTargetPoint.w = 1.0f;
    } else {
      mpTarget = nullptr;
    }
  }
  switch (mPhase) {
    case PHASE_LAUNCH: {
      mSpare -= mSpeed;
      bool ended = mSpare < 0.0f;
      if (!ended) {
        MoveConstSpeed(&mWaypoint, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
        const int32_t homing = CheckHoming(&mWaypoint);
        // Both end codes, 1 and -1, finish the launch early, as does the spent countdown.
        ended = homing == 1 || homing == -1;
      }
      if (ended) {
        // The wait starts again from the launch direction, not from the heading reached at the
        // waypoint.
        TurnedLaunchDirection();
        LoadBlock(kWait);
        mHomingActive = 1;
        mPhase = PHASE_WAIT;
      }
      break;
    }
    case PHASE_WAIT:
      mDelay -= mSpeed;
      if (mHomingActive != 0) {
        MoveConstSpeed(&mTargetPoint, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
        const int32_t homing = CheckHoming(&mTargetPoint);
        // Homing stops here but the delay runs on, so the shot hangs in place until its turn to
        // dash.
        if (homing == 1 || homing == -1) mHomingActive = 0;
      }
      if (mDelay < 0.0f) {
        const FVECTOR toTarget{mTargetPoint.x - mPos.x, mTargetPoint.y - mPos.y, mTargetPoint.z - mPos.z, 0.0f};
        // Drops the waiting drift and points the shot straight at the target's latest position
        // before the dash block is loaded.
        Vu0UnitVector(&mMove.velocity, &toTarget);
        LoadBlock(kDash);
        mPhase = PHASE_DASH;
        PlaySound(0, kSoundSet, mPos);
        if (!ReplaceEffect(EFFECT_KIND_VALUE, 512)) return;
      }
      break;
    default: {
      mSpare -= mSpeed;
      if (mSpare < 0.0f) {
        RequestKill();
        return;
      }
      MoveConstSpeed(&mTargetPoint, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
      // Unlike the earlier phases, only -1 ends the dash; a result of 1 lets it fly on until it
      // hits something or mSpare runs out.
      if (CheckHoming(&mTargetPoint) == -1) {
        RequestKill();
        return;
      }
      mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mMove.velocity.x, mMove.velocity.z));
      break;
    }
  }
  // The volumes and the effect follow mMatrix, so it has to take in this update's movement before
  // the collision update.
  BuildMatrix();
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}
