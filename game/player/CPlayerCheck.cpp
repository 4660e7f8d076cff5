// The player's per-frame input check with the check lists of the actions, and its probes of the
// room's scenery: the floor below the player, rays along a yaw, and the wall tests.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/world/CCollisionScr.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/world/CStage.h"
#include "game/core/CSystemData.h"
#include "game/world/IActor.h"
#include "game/player/PlayerDataIndex.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

// What the player's probes ignore: the polygons that only stop other actors.
constexpr uint32_t PLAYER_PROBE_MASK = 0x40;

// Null while there is no mediator or no stage, so callers test the result before probing.
CCollisionScr* Scenery() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

}  // namespace

// Missing scenery gives the same false as a probe that finds no floor; callers cannot tell the two
// apart.
bool CPlayer::ProbeGround(const FVECTOR* point, FVECTOR* ground, SCollisionPoly* poly) {
  CCollisionScr* scenery = Scenery();
  return scenery != nullptr && scenery->CheckGround(point, ground, poly, PLAYER_PROBE_MASK);
}

// The probe starts 130 above the position, so a floor the player has sunk slightly into, or is
// stepping up onto, is still found. mFloorPoint, mFloorPoly and mGroundAttr change only on a hit;
// after a miss they keep describing the last floor found.
bool CPlayer::CheckFloorHeight() {
  const FVECTOR from{mPos.x, mPos.y + 130.0f, mPos.z, 1.0f};
  FVECTOR ground;
  SCollisionPoly poly{};
  if (!ProbeGround(&from, &ground, &poly)) {
    // A miss puts the floor far below instead of leaving the old height: at y 200 it becomes -800,
    // so height tests such as the one in CheckRideEnemy read the player as high in the air.
    mFloorHeight = mPos.y - 1000.0f;
    mFloorFound = 0;
    return false;
  }
  mFloorHeight = ground.y;
  mFloorPoint = ground;
  mFloorPoly = poly;
  mGroundAttr = static_cast<uint8_t>(poly.attribute);
  mFloorFound = 1;
  return true;
}

// Casts a level ray and reports the wall it meets. The cosine is the ray direction dotted with the
// wall's normal: near -1 when the ray meets the wall head on, near 0 when it grazes it. Both
// outputs may be null and are written only on a hit.
bool CPlayer::CastWallRay(const FVECTOR* from, float length, int16_t yaw, float* cosine, SCollisionPoly* hit,
                          uint32_t mask) {
  CCollisionScr* scenery = Scenery();
  if (scenery == nullptr) return false;
  // Yaw 0 points along +z and 0x4000, a quarter turn, along +x. NormalYaw passes x before z to
  // match this.
  const FVECTOR dir{Vu0SinAngle16(yaw), 0.0f, Vu0CosAngle16(yaw), 0.0f};
  const FVECTOR end{from->x + dir.x * length, from->y, from->z + dir.z * length, 1.0f};
  FVECTOR point;
  SCollisionPoly poly{};
  if (!scenery->CheckLine(from, &end, &point, &poly, mask)) return false;
  const FVECTOR normal{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
  if (cosine != nullptr) *cosine = Vu0DotProduct(&dir, &normal);
  if (hit != nullptr) *hit = poly;
  return true;
}

// ---- The per-frame input check ----

namespace {

constexpr const char* SOURCE = "game/CPlayerCheck";
constexpr float kDegree = 3.14159265f / 180.0f;
constexpr uint32_t WALL_KICK_MASK = 2048;
// The cosine of 123.75 degrees: the ray has to meet the wall within 56.25 degrees of head on.
constexpr float kWallKickCosine = -0.55557f;
constexpr float kSteepWallNormalY = 0.5f;  // a wall within 30 degrees of vertical

// x degrees as a 16-bit angle, rounded half away from zero.
int Degrees16(float x) { return static_cast<int>(x * 65536.0f / 360.0f + (x < 0.0f ? -0.5f : 0.5f)); }

// An open slot lets a check through even when the current action's attribute bit for it is clear.
bool Open(int32_t slot) { return slot == 2; }

CEnemySetCtrl* EnemySets() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
}

// The yaw the wall faces. Adding or subtracting 0x8000, half a turn, gives the yaw that runs
// straight into it.
int16_t NormalYaw(const SCollisionPoly& poly) {
  return static_cast<int16_t>(Vu0Atan2Angle16(poly.normal[0], poly.normal[2]));
}

// The absolute value accepts walls leaning either way.
bool IsSteepWall(const SCollisionPoly& poly) { return std::fabs(poly.normal[1]) < kSteepWallNormalY; }

}  // namespace

// Timers and lock-on are brought up to date first, then the checks run in order of priority. The
// first one that starts an action ends the pass, so later checks don't act on an action that has
// just been replaced. Weapon and lock-on changes don't end it.
void CPlayer::CheckInput() {
  KernelStep("CPlayer::CheckInput");
  mTransformToggled = 0;
  if (mMode == 2) {
    // Bit 0x2 is the one CheckWalk accepts in place of an open slot 15. Checks that want other
    // attribute bits now depend on their slots.
    mActionAttr = 2;
    if (ConsumeWallRequest()) {
      CLockOnTarget::Select(0, mPlayerNo);
      mLockOnDone = 1;
      return;
    }
  }
  if (mJumpBuffer != 0) {
    mJumpBufferTimer -= TimeRate();
    // The buffered press is dropped only once the timer falls below zero; a timer of exactly zero
    // keeps it for one more pass.
    if (mJumpBufferTimer < 0.0f) {
      mJumpBufferTimer = 0.0f;
      mJumpBuffer = 0;
    }
  }
  if (gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0) {
    if (IsPressed(PAD_SQUARE)) mAutoCounter = 0;
    // The cast turns 0x86 into -122, the value a signed byte with those bits holds; a bare 0x86
    // would be 134.
    if (GetCharType() == 0 && IsPressed(PAD_CIRCLE) && mAttackId == static_cast<int8_t>(0x86)) mAutoCounter = 0;
    mAutoTimer += TimeRate();
    // A follow-up belongs to the attack it was set for and is dropped as soon as another attack id
    // is current.
    if (mFollowUpKind != 0 && mFollowUpId != static_cast<uint8_t>(mAttackId)) {
      mFollowUpId = 0xFF;
      mFollowUpKind = 0;
    }
  }
  UpdateLockOn();
  // Placed after UpdateLockOn, so the lock-on keeps being updated while this time state holds back
  // the action checks.
  if (mTimeControl.GetState() == TIME_STATE_SPREAD) return;
  if (CheckDreadfire()) return;
  if (mSplitHold != 0 && mStyleState == 1) CheckKeyDelay();
  if (GetCharType() == 0) {
    CheckWeaponChange();
  } else if (GetCharType() == 3) {
    CheckWeaponChangeType3();
  }
  CheckLockOnChange();
  // CheckFall comes before the attack and action checks because it refreshes the floor data they
  // read, and because a player who has left the floor must start falling first.
  if (CheckTaunt() || CheckFall() || CheckAttack() || CheckStyleAction() || CheckQueuedAction()) return;
  CheckActionList();
}

// The request is cleared before the action is set, so it fires once. As this check is last in its
// chain, a request waits while earlier checks take the frame.
bool CPlayer::CheckQueuedAction() {
  if (mLaunchRequest != 1) return false;
  mLaunchRequest = 0;
  SetAction(eActLaunch);
  return true;
}

// Each action names the checks that may interrupt it. The order within a line is the priority,
// since the first check to succeed stops the rest.
bool CPlayer::CheckActionList() {
  const bool ground = (mStateFlags & PL_STATE_GROUND) != 0;
  switch (mAction) {
    case eActNone: case eActTimeControl: case eActSplit: case eActWallChange: case eActDeath: case eActAppear:
    case eActHoverStart: case eActLaunch:
      return false;
    case eActNeutral: case eActCharacter: case eActTransform: case eActRecover:
      // Tilting the stick wins over a jump press on the same frame here; a running player has jump
      // tried first.
      return CheckWalk() || CheckJump() || CheckGunAim();
    case eActRunStart:
      return CheckStopOnNeutral() || CheckJump() || CheckGunAim();
    case eActRun:
      return CheckJump() || CheckStop() || CheckGunAim();
    case eActStop:
      return CheckJump() || CheckGunAim();
    case eActJump: case eActSideJump:
      return CheckGunAim();
    case eActJumpRise: case eActAirJump: case eActWallKick: case eActEnemyStep: case eActRideJump:
      // CheckFall has usually just overwritten mFloorPoly with the floor below. This puts back the
      // wall that CheckWallKick saved.
      if (mAction == eActWallKick) mFloorPoly = mSavedFloorPoly;
      return CheckEnemyStep() || CheckWallKick() || CheckFlight() || CheckAirHike() || CheckRideEnemy() ||
             CheckGunAim();
    case eActLand:
      CheckJumpBuffer();
      return CheckJump() || CheckWalk() || CheckGunAim();
    case eActAirborne:
      // Enemy step, wall kick, flight and air hike all answer to the cross button, so this order
      // decides which one a single press gives.
      return CheckEnemyStep() || CheckWallKick() || CheckFlight() || CheckAirHike() || CheckGunAim();
    case eActGunStance:
      return CheckJump() || CheckWalk() || CheckStanceEnd();
    case eActLockOnStart:
      return CheckJump() || CheckWalk() || CheckGunAim() || CheckStanceEnd();
    case eActGunWalk:
      return CheckStopOnNeutral() || CheckJump() || CheckStop() || CheckStanceEnd();
    case eActGunMove:
      return CheckJump() || CheckStop() || CheckStanceEnd();
    case eActGunStop: case eActSideJumpMove:
      return CheckJump() || CheckWalk();
    case eActAttack:
      CheckJumpBuffer();
      // With lock-on held, attack 99 of character type 0 can't be broken off by walking or by the
      // gun moves of CheckAttackMove.
      if (!(GetCharType() == 0 && mAttackId == 99 && IsLockOnHeld()) && (CheckWalk() || CheckAttackMove())) return true;
      return CheckAttackShoot() || CheckJump() || CheckEnemyStep() || CheckWallKick() || CheckFlight() ||
             CheckAirHike() || CheckGunAim() || CheckStanceEnd();
    case eActGuard: case eActGuardHit: case eActKnockBack: case eActNotify:
      return CheckWalk() || CheckJump() || CheckEnemyStep() || CheckWallKick() || CheckFlight() || CheckAirHike();
    case eActRoll:
      return CheckWalk() || CheckJump() || CheckRollWallRun();
    case eActAirRoll: case eActDash:
      return CheckEnemyStep() || CheckWallKick() || CheckFlight() || CheckAirHike();
    case eActVanishTarget: case eActVanishUp: case eActVanishDown:
      if (ground) return CheckWalk() || CheckJump();
      return CheckEnemyStep() || CheckWallKick() || CheckAirHike();
    case eActWallRun:
      // As for the wall kick, the surface that counts is the wall, here the one CheckWallClimb
      // saved, and not the floor probed this frame.
      mFloorPoly = mSavedFloorPoly;
      return CheckEnemyStep() || CheckWallKick() || CheckFlight() || CheckAirHike();
    case eActRide: case eActCaught:
      return CheckJump();
    case eActHoverIdle: case eActHoverMove: case eActHoverAim:
      return CheckFlightList();
    case eActDown:
      if (mHoldFlag != 0) return false;
      CheckJumpBuffer();
      return CheckWalk() || CheckJump() || CheckGunAim();
    default:
      KernelAssert(false, "false", SOURCE, 1480);
      return false;
  }
}

// The result is dropped, so the call matters only for what GetCondState does on the side. The
// action list makes it ahead of CheckJump, which reads the buffer.
void CPlayer::CheckJumpBuffer() { GetCondState(COND_SLOT | 5); }

// ---- The checks ----

bool CPlayer::CheckStopOnNeutral() {
  // Goes straight to neutral, whereas CheckStop plays a stop action. Stick state 2 is the stick at
  // rest.
  KernelStep("CPlayer::CheckStopOnNeutral");
  if (GetStickState() != 2) return false;
  SetActionNeutral(0);
  return true;
}

bool CPlayer::CheckWalk() {
  KernelStep("CPlayer::CheckWalk");
  if (!Open(mSlotState[15]) && (mActionAttr & 0x2) == 0) return false;
  if ((mStateFlags & PL_STATE_GROUND) == 0 || GetStickState() == 2) return false;
  if (mGunStance == 0) {
    SetAction(eActRunStart);
  } else {
    SetActionGunStance(0, false);
    SetAction(eActGunWalk);
  }
  return true;
}

bool CPlayer::CheckStop() {
  KernelStep("CPlayer::CheckStop");
  if (GetStickState() != 2) return false;
  SetAction(mGunStance != 0 ? eActGunStop : eActStop);
  return true;
}

bool CPlayer::CheckAttackMove() {
  KernelStep("CPlayer::CheckAttackMove");
  // An open slot 10 passes this line but starts nothing by itself: one of the two bits must still
  // choose the move below.
  if (!Open(mSlotState[10]) && (mActionAttr & (0x40 | 0x100)) == 0) return false;
  if ((mStateFlags & PL_STATE_GROUND) == 0 || GetStickState() == 2 || !SelectStanceGun()) return false;
  if (mActionAttr & 0x40) {
    SetActionGunStance(0, false);
    SetAction(eActGunWalk);
    return true;
  }
  // Relies on the gun actions from eActGunWalk to eActGunStop being consecutive in the enum. Bit
  // 0x40 has already had its turn, so it wins when both bits are set.
  if ((mActionAttr & 0x100) && !(mActionKind >= eActGunWalk && mActionKind <= eActGunStop)) {
    SetActionShoot(0);
    return true;
  }
  return false;
}

bool CPlayer::CheckAttackShoot() {
  KernelStep("CPlayer::CheckAttackShoot");
  // The standing counterpart of CheckAttackMove: it needs the stick at rest where that one needs
  // it tilted.
  if ((mActionAttr & 0x200) == 0 || (mStateFlags & PL_STATE_GROUND) == 0 || GetStickState() != 2) return false;
  if (!SelectStanceGun() || mActionKind == eActGunStance) return false;
  SetActionShoot(0);
  return true;
}

bool CPlayer::CheckJump() {
  KernelStep("CPlayer::CheckJump");
  if ((mStateFlags & PL_STATE_GROUND) == 0) return false;
  if (!Open(mSlotState[15]) && !Open(mSlotState[5]) && (mActionAttr & PL_ATTR_JUMP) == 0) return false;
  // A buffered press counts only while attacking or landing; in other actions the button must be
  // pressed on this very frame.
  const bool buffered = mJumpBuffer != 0 && (mAction == eActAttack || mAction == eActLand);
  if (!IsPressed(PAD_CROSS) && !buffered) return false;
  const bool neutral = GetStickState() == 2;
  mAirKind = 0;
  if (IsLockOnHeld()) {
    const int16_t a = mLockFlag != 0 ? mLockYaw : mYaw;
    const float h = StatusParam(PL_PARAM_JUMP_HALF_ANGLE);
    // The cast wraps the difference to the shorter way round: 0x7000 against a stick yaw of 0x9000
    // gives -0x2000, or 45 degrees, not 315. A resting stick gives 0 and so falls through to the
    // plain jump.
    const int d = static_cast<int16_t>(a - (neutral ? a : GetStickYaw()));
    const int side = Degrees16(180.0f - h);
    if (std::abs(d) > Degrees16(h)) {
      // If the half angle were 45, a stick within 45 degrees of the reference yaw gives the plain
      // jump, beyond 135 the type 2 jump, and between them a side jump.
      if (d < -side || d > side) {
        mJumpType = 2;
        SetAction(eActJump);
        return true;
      }
      mYaw = a;
      // Type 1 is for a stick yaw above the reference yaw, type 3 for one below it.
      mJumpType = d < 1 ? 1 : 3;
      mAirKind = 8;
      SetAction(eActSideJump);
      return true;
    }
  }
  mJumpType = neutral ? 4 : 0;
  SetAction(eActJump);
  return true;
}

bool CPlayer::CheckEnemyStep() {
  KernelStep("CPlayer::CheckEnemyStep");
  if ((mStateFlags & PL_STATE_AIR) == 0) return false;
  if (!IsPressed(PAD_CROSS) && !(mJumpBuffer != 0 && mAction == eActAttack)) return false;
  // CheckAirHike tests this same timer, so the cooldown set by an enemy step also holds back the
  // air hike.
  if (mAirMoveTimer[1] > 0.0f) return false;
  CEnemySetCtrl* sets = EnemySets();
  IActor* enemy = sets != nullptr ? sets->GetNearEnemy(&mPos, 500.0f) : nullptr;
  if (enemy == nullptr) return false;
  FVECTOR point;
  float radius = 0.0f;
  // Takes the first point whose radius contains the player, not the nearest one. The loop ends at
  // 16 points or when the enemy has no more.
  for (int index = 0; index < 16 && enemy->GetTargetPos(index, &point, &radius); ++index) {
    if (Vu0Distance(&mPos, &point) >= radius) continue;
    enemy->OnStepPointUsed(index);
    mAirMoveTimer[1] = StatusParam(PL_PARAM_ENEMY_STEP_COOLDOWN);
    SetAction(eActEnemyStep);
    return true;
  }
  return false;
}

bool CPlayer::CheckRideEnemy() {
  KernelStep("CPlayer::CheckRideEnemy");
  // Only a falling player within 100 of the floor can mount. The floor height comes from the probe
  // made earlier in this frame's check.
  if (IsSplitPlayer() || GetCharType() != 0 || Velocity().y >= 0.0f || mPos.y - mFloorHeight >= 100.0f) return false;
  CEnemySetCtrl* sets = EnemySets();
  IActor* enemy = sets != nullptr ? sets->GetNearEnemy(&mPos, 150.0f) : nullptr;
  if (enemy == nullptr) return false;
  FVECTOR position;
  enemy->GetPos(&position);
  if (Vu0Distance(&mPos, &position) >= 100.0f || position.y >= mPos.y || mPos.y - position.y >= 100.0f) return false;
  if (!enemy->CanBeGrabbed(2)) return false;
  // Stored before SetAction, so the enemy is already known when the ride action starts.
  mRideEnemy = enemy;
  SetAction(eActRide);
  enemy->OnGrabbed(2);
  return true;
}

bool CPlayer::CheckFlight() {
  KernelStep("CPlayer::CheckFlight");
  if ((mStateFlags & PL_STATE_AIR) == 0) return false;
  if (!Open(mSlotState[15]) && !Open(mSlotState[5]) && (mActionAttr & PL_ATTR_JUMP) == 0) return false;
  // mAirCount[2] is spent below when flight starts, so no second flight begins until it is
  // refilled.
  if (mAirCount[2] == 0 || mTransformedFlag == 0) return false;
  const int melee = mWeaponId[std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1)];
  if (!(mTransformKind == 3 || (mTransformKind == 5 && melee == 3))) return false;
  if (!IsLearned(98) || mHoverRequest != 0 || mAirMoveTimer[0] > 0.0f) return false;
  if (!IsLockOnHeld() || !IsPressed(PAD_CROSS)) return false;
  // Stays set for the whole flight. CheckFlightList ends the flight if it is cleared, and
  // SetActionJumpType7 clears it on the way out.
  mHoverRequest = 1;
  mAirCount[2] = 0;
  SetAction(eActHoverStart);
  return true;
}

bool CPlayer::CheckAirHike() {
  KernelStep("CPlayer::CheckAirHike");
  if ((mStateFlags & PL_STATE_AIR) == 0) return false;
  if (!Open(mSlotState[15]) && !Open(mSlotState[5]) && (mActionAttr & PL_ATTR_JUMP) == 0) return false;
  if (mAirMoveTimer[1] > 0.0f || mAirCount[0] < 1) return false;
  if (!IsPressed(PAD_CROSS) && !(mJumpBuffer != 0 && mAction == eActAttack)) return false;
  if (GetCharType() == 0) {
    const int melee = mWeaponId[std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1)];
    // Character type 0 needs the skill that goes with the melee weapon in hand. Weapons other than
    // 0, 2 and 4 give -1 and have no air hike.
    const int learned = melee == 0 ? 210 : melee == 2 ? 211 : melee == 4 ? 212 : -1;
    if (learned < 0 || !IsLearned(learned)) return false;
  }
  SetAirActionCount(2);
  mTargetYaw = mYaw;
  mAirKind = 2;
  SetAction(eActAirJump);
  return true;
}

bool CPlayer::CheckWallKick() {
  KernelStep("CPlayer::CheckWallKick");
  if ((mStateFlags & PL_STATE_AIR) == 0 || mAirCount[1] == 0) return false;
  if (!IsPressed(PAD_CROSS) && !(mJumpBuffer != 0 && mAction == eActAttack)) return false;
  if (!Open(mSlotState[15]) && !Open(mSlotState[5]) && (mActionAttr & PL_ATTR_JUMP) == 0) return false;
  const int16_t stickYaw = GetStickYaw();
  // Tries the wall the stick points at, then the one behind it, so pushing away from a wall also
  // works, and last the current target yaw.
  const int16_t yaws[3] = {stickYaw, static_cast<int16_t>(stickYaw + 0x8000), mTargetYaw};
  for (const int16_t yaw : yaws) {
    float cosine = 0.0f;
    SCollisionPoly hit{};
    if (!CastWallRay(&mPos, 100.0f, yaw, &cosine, &hit, WALL_KICK_MASK)) continue;
    // The first wall hit decides. At a cosine of -0.9 the kick starts; at -0.3 the wall is too
    // oblique and the remaining directions are not tried.
    if (cosine >= kWallKickCosine) return false;
    mAirKind = 4;
    SetAirActionCount(3);
    mSavedFloorPoly = hit;
    SetAction(eActWallKick);
    return true;
  }
  return false;
}

bool CPlayer::CheckTaunt() {
  if (mMode == 2 || mInteractUsed != 0 || (mStateFlags & PL_STATE_GROUND) == 0) return false;
  // Neutral needs no open slot; other actions need slot 15 or 9.
  if (!Open(mSlotState[15]) && !Open(mSlotState[9]) && mAction != eActNeutral) return false;
  if (!IsPressed(PAD_SELECT)) return false;
  SetAction(eActCharacter);
  return true;
}

bool CPlayer::CheckGunAim() {
  KernelStep("CPlayer::CheckGunAim");
  // Needs stance 1 where CheckStanceEnd needs stance 0, so at most one of the two can succeed in a
  // pass.
  if (mGunStance != 1 || (mActionAttr & 0x10) == 0 || !SelectStanceGun()) return false;
  mGunAttackCount = 0;
  mWallRunKind = 2;
  SetActionGunStance(5, false);
  return true;
}

bool CPlayer::CheckStanceEnd() {
  KernelStep("CPlayer::CheckStanceEnd");
  if (mGunStance != 0 || (mActionAttr & 0x20) == 0 || IsLockOnHeld() || !SelectStanceGun()) return false;
  SetAction(eActLockOnStart);
  return true;
}

bool CPlayer::CheckRollWallRun() {
  // The roll's handler flag, raised by its motion's trigger, marks where a wall run may begin.
  if (mActStep == 0 || mActionFlag != 1) return false;
  // The button must be held without a break: letting go restarts the delay from zero.
  if (!IsHeld(PAD_CIRCLE)) {
    mWallRunTimer = 0.0f;
    return false;
  }
  mWallRunTimer += TimeRate();
  if (mWallRunTimer <= StatusParam(PL_PARAM_WALL_RUN_DELAY)) return false;
  // The angle becomes an upper limit on the ray's cosine: 30 degrees gives -0.866, so the wall
  // must be met within 30 degrees of head on.
  if (!CheckWallAhead(-std::cos(StatusParam(PL_PARAM_WALL_RUN_ANGLE) * kDegree), true)) return false;
  SetActionWallRun(2, 1);
  return true;
}

bool CPlayer::CheckFlightList() {
  // Leaving flight is tested before steering, so a button press or the loss of the transformation
  // wins over any stick input.
  if (IsPressed(PAD_CROSS) || IsPressed(PAD_CIRCLE) || mTransformedFlag == 0 || mHoverRequest == 0) {
    SetActionJumpType7();
    return true;
  }
  const bool neutral = GetStickState() == 2;
  switch (mAction) {
    case eActHoverIdle:
      if (neutral) return false;
      SetAction(mGunStance != 0 ? eActHoverAim : eActHoverMove);
      return true;
    case eActHoverMove:
      if (neutral) {
        SetActionNeutral(10);
        return true;
      }
      if (mGunStance == 0) return false;
      SetAction(eActHoverAim);
      return true;
    // Only eActHoverAim arrives here, as the action list calls this for the three hover actions
    // alone.
    default:
      if (neutral) {
        SetActionNeutral(10);
        return true;
      }
      if (mGunStance != 0) return false;
      SetAction(eActHoverMove);
      return true;
  }
}

void CPlayer::SetActionJumpType7() {
  mHoverRequest = 0;
  // CheckFlight refuses to start again while this timer is above zero.
  mAirMoveTimer[0] = StatusParam(PL_PARAM_FLIGHT_COOLDOWN);
  mAirCount4 = static_cast<uint8_t>(std::lround(StatusParam(PL_PARAM_AIR_SHOTS)));
  SetActionJump(7, 10, 0.0f, -1.5f);
}

// ---- Floor probes ----

bool CPlayer::StandsOnBody() const { return mCollision.mCorrection[0].m[3][1] > 0.0f; }

bool CPlayer::CheckFall() {
  if (mMode == 2) {
    CCollisionScr* scenery = Scenery();
    FVECTOR point;
    SCollisionPoly poly{};
    // On a wall the height is measured along its axis: mFloorHeight holds an x coordinate for kind
    // 1 and a z for kind 2. The ray starts 130 out from the player and reaches 870 past them. A
    // miss yields the player's own coordinate, not one 1000 away as CheckFloorHeight does.
    if (scenery != nullptr && mWallKind == 1) {
      const FVECTOR from{mPos.x - 130.0f, mPos.y, mPos.z, 1.0f};
      const FVECTOR end{from.x + 1000.0f, from.y, from.z, 1.0f};
      mFloorHeight = scenery->CheckLine(&from, &end, &point, &poly, PLAYER_PROBE_MASK) ? point.x : mPos.x;
    } else if (scenery != nullptr && mWallKind == 2) {
      const FVECTOR from{mPos.x, mPos.y, mPos.z + 130.0f, 1.0f};
      const FVECTOR end{from.x, from.y, from.z - 1000.0f, 1.0f};
      mFloorHeight = scenery->CheckLine(&from, &end, &point, &poly, PLAYER_PROBE_MASK) ? point.z : mPos.z;
    } else {
      CheckFloorHeight();
    }
    return false;
  }
  if ((mActionAttr & PL_ATTR_PRESS_DOWN) == 0 || mWallKind != 0 || Scenery() == nullptr) {
    CheckFloorHeight();
    return false;
  }
  // No fall starts when the probe finds no floor at all, or when another body is pushing the
  // player up.
  if (!CheckFloorHeight() || StandsOnBody()) return false;
  const float drop = mPos.y - mFloorHeight;
  // Small drops are absorbed by snapping to the floor. A negative drop passes too, so a floor 40
  // higher lifts the player onto it.
  if (drop <= 10.0f) {
    mPos.y = mFloorHeight;
    return false;
  }
  if (mHoldFlag != 0) return false;
  // The slope is 90 degrees for level ground, so 0.5236, or 30 degrees, accepts floors tilted up
  // to 60 from level. Up to 100 above such a floor the player doesn't start to fall.
  if (drop <= 100.0f && GetFloorSlope() >= 0.5235987f) return false;
  SetActionJump(6, 10, 0.0f, -1.5f);
  return true;
}

bool CPlayer::CheckGround(float offset) {
  if (Scenery() == nullptr) return false;
  if (!CheckFloorHeight()) return false;
  // With offset 0 and the floor at 100, a player at 108 lands and one at 112 does not. A negative
  // offset makes the landing come earlier.
  if (mFloorHeight + 10.0f >= mPos.y + offset) {
    mStuckCount[0] = mStuckCount[1] = 0;
    mPos.y = mFloorHeight;
    // The older point is shifted before the new one is written; the test near the end compares
    // against that older point.
    mGroundPoint[1] = mGroundPoint[0];
    mGroundPoint[0] = mPos;
    return true;
  }
  if (!StandsOnBody()) return false;
  // Held up by a body and moving less than 3 a frame, the player counts as grounded from the
  // fourth such frame. Landing resets the count, so the frames need not be consecutive.
  if (Vu0Distance(&mPos, &mPrevPos) < 3.0f && ++mStuckCount[0] > 3) return true;
  // Near the older ground point, up to 8 further calls count as grounded, so a body can't keep the
  // player in the air there.
  if (mStuckCount[1] < 8 && Vu0Distance(&mPos, &mGroundPoint[1]) < 30.0f) {
    ++mStuckCount[1];
    return true;
  }
  return false;
}

float CPlayer::GetFloorSlope() const {
  const float horizontal = std::sqrt(mFloorPoly.normal[0] * mFloorPoly.normal[0] + mFloorPoly.normal[2] * mFloorPoly.normal[2]);
  // Level ground gives 90 degrees and a vertical wall 0, the reverse of the usual slope angle. The
  // normal need not have unit length.
  return std::atan2(mFloorPoly.normal[1], horizontal);
}

// ---- Wall probes ----

bool CPlayer::GetCeilingHeight(const FVECTOR* from, float length, float* height) {
  // On false the height is left untouched; HasHeadroom takes that as open space.
  CCollisionScr* scenery = Scenery();
  if (scenery == nullptr) return false;
  const FVECTOR end{from->x, from->y + length, from->z, 1.0f};
  FVECTOR point;
  SCollisionPoly poly{};
  if (!scenery->CheckLine(from, &end, &point, &poly, PLAYER_PROBE_MASK)) return false;
  *height = point.y;
  return true;
}

namespace {

// At least `room` free above the player (a ceiling cast 2000 long).
bool HasHeadroom(CPlayer* player, float room) {
  float ceiling = 0.0f;
  return !player->GetCeilingHeight(&player->mPos, 2000.0f, &ceiling) || ceiling - player->mPos.y >= room;
}

}  // namespace

// The wall must be met at heights 100, 150, 200 and 250, so low ledges and walls with gaps there
// are refused. The lowest ray reaches only 60, which makes the player stand close.
bool CPlayer::CheckWallAhead(float maxCosine, bool ownYaw) {
  if (mInteractUsed != 0 || !HasHeadroom(this, 300.0f)) return false;
  const int16_t yaw = ownYaw ? mYaw : GetStickYaw();
  SCollisionPoly hit{};
  for (int i = 0; i < 4; ++i) {
    const FVECTOR from{mPos.x, mPos.y + 100.0f + 50.0f * static_cast<float>(i), mPos.z, 1.0f};
    float cosine = 0.0f;
    if (!CastWallRay(&from, i == 0 ? 60.0f : 100.0f, yaw, &cosine, &hit, PLAYER_PROBE_MASK) || cosine > maxCosine) {
      return false;
    }
  }
  // After the loop, hit holds the wall met by the highest ray. Turning its normal by half a turn
  // makes the player face into it.
  mTargetYaw = static_cast<int16_t>(NormalYaw(hit) - 0x8000);
  mWallRunKind = 2;
  return true;
}

// Samples the wall at 300, 220, 140, 60 and -20 along the run, the last slightly behind the start.
// One miss means the wall is too short or broken.
bool CPlayer::CheckWallAlong(const FVECTOR* from, int16_t alongYaw, int16_t toWallYaw) {
  for (int i = 0; i < 5; ++i) {
    const float along = 300.0f - 80.0f * static_cast<float>(i);
    const FVECTOR point{from->x + Vu0SinAngle16(alongYaw) * along, from->y, from->z + Vu0CosAngle16(alongYaw) * along,
                        1.0f};
    if (!CastWallRay(&point, 100.0f, toWallYaw, nullptr, nullptr, PLAYER_PROBE_MASK)) return false;
  }
  return true;
}

bool CPlayer::CheckWallSide(float maxCosine) {
  if (mInteractUsed != 0 || !HasHeadroom(this, 300.0f)) return false;
  const FVECTOR from{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  const int16_t stickYaw = GetStickYaw();
  float cosine = 0.0f;
  SCollisionPoly hit{};
  if (!CastWallRay(&from, 100.0f, stickYaw, &cosine, &hit, PLAYER_PROBE_MASK) || !IsSteepWall(hit) ||
      cosine > maxCosine) {
    return false;
  }
  // The stick may meet the wall at a slant, so a second ray goes straight at it to make sure it is
  // within 100.
  const int16_t toWall = static_cast<int16_t>(NormalYaw(hit) + 0x8000);
  if (!CastWallRay(&from, 100.0f, toWall, nullptr, nullptr, PLAYER_PROBE_MASK)) return false;
  // The run goes along the wall on the side the stick leans to.
  const int side = static_cast<int16_t>(stickYaw - toWall) >= 0 ? 1 : 0;
  // With the wall at yaw 0 and the stick at 0x1000, side is 1 and the run heads along 0x4000.
  const int16_t along = static_cast<int16_t>(toWall + (side == 1 ? 0x4000 : -0x4000));
  if (!CheckWallAlong(&from, along, toWall)) return false;
  mWallRunKind = side;
  mTargetYaw = along;
  return true;
}

bool CPlayer::CheckWallClimb() {
  const FVECTOR from{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  float cosine = 0.0f;
  SCollisionPoly hit{};
  // Kind 2 runs straight up, so the ray follows the player's own yaw and must meet the wall within
  // 20 degrees of head on (cosine -0.939693).
  if (mWallRunKind == 2) {
    if (!HasHeadroom(this, 400.0f) || !CastWallRay(&from, 100.0f, mYaw, &cosine, &hit, PLAYER_PROBE_MASK) ||
        cosine > -0.939693f) {
      return false;
    }
    mSavedFloorPoly = hit;
    return true;
  }
  // Undoes the quarter turn made in CheckWallSide: kind 1 ran at the wall's yaw plus 0x4000, so
  // subtracting it points back at the wall.
  const int16_t yaw = static_cast<int16_t>(mYaw + (mWallRunKind == 1 ? -0x4000 : 0x4000));
  if (!CastWallRay(&from, 150.0f, yaw, &cosine, &hit, PLAYER_PROBE_MASK) || !IsSteepWall(hit)) return false;
  const int16_t back = static_cast<int16_t>(NormalYaw(hit) + 0x8000);
  if (!CastWallRay(&from, 150.0f, back, nullptr, nullptr, PLAYER_PROBE_MASK)) return false;
  // Saved for the action list, which copies it into mFloorPoly during a wall run.
  mSavedFloorPoly = hit;
  return true;
}
