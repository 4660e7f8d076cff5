// The player's shared routines: the movement integrators, turning and the stick, the weapon and
// bone queries, pad vibration, the shadow, draw modes and draw effects, the look-at and foot
// constraints, the delayed burst, wall requests, interaction and style experience.
#include <algorithm>
#include <cmath>

#include "game/effect/CEfcShadow.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/item/CItemGet.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/core/CSystemData.h"
#include "game/effect/Efc.h"
#include "game/core/GameDifficulty.h"
#include "high/work/CPadVibe.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerSub";

// Lower limit of the vertical velocity in MoveWithGravity, so a long fall stops gaining speed at
// 70 units per frame at time rate 1.
constexpr float kVyFloor = -70.0f;
constexpr float kRadians = 6.2831855f / 65536.0f;
constexpr int kBurstEnemyMax = 255;
// The experience that ends level 0 of each style, and the one that ends levels 1 and 2.
constexpr float kStyleNextExp[6][2] = {{30000.0f, 99999.0f}, {30000.0f, 99999.0f}, {30000.0f, 99999.0f},
                                       {30000.0f, 99999.0f}, {30000.0f, 99999.0f}, {30000.0f, 99999.0f}};

// Rounds to the nearest whole number, halves away from zero, so turn steps scaled by the time rate
// are not always cut short.
int16_t Round16(float value) { return static_cast<int16_t>(std::lround(value)); }

}  // namespace

bool IsGunId(int id) { return id >= 5 && id <= 10; }

// ---- Movement ----

void CPlayer::MoveWithGravity(int16_t yaw, float scale) {
  // The position moves with the old speeds before these are advanced: at rate 1 a vertical
  // velocity of 20 with acceleration -2 rises 20 now and 18 next time. The scale changes only the
  // horizontal distance, not the stored ground speed.
  const float rate = TimeRate();
  FVECTOR& v = Velocity();
  mPos.x += Vu0SinAngle16(yaw) * mGroundSpeed * scale * rate;
  mPos.z += Vu0CosAngle16(yaw) * mGroundSpeed * scale * rate;
  mPos.y += rate * v.y;
  mGroundSpeed += rate * mGroundAccel;
  v.y = std::max(v.y + rate * Accel().y, kVyFloor);
}

// Returns 1 on the change from walk to run, 2 on the change from run to walk and 0 otherwise. A
// neutral stick returns before anything moves, so gravity is not applied on that path either.
int CPlayer::SteerByStick(int flag) {
  const int stick = GetStickState();
  if (stick == 2) return 0;
  // The 16-bit cast makes the turn take the short way round: from -28672 to 28672 the difference
  // 57344 wraps to -8192.
  int16_t remaining = static_cast<int16_t>(GetStickYaw() - mWorkYaw[0]);
  TurnStep(&mWorkYaw[0], &remaining, MoveRowTurn());
  if (flag != 0) mYaw = mWorkYaw[0];
  // A full tilt runs, a partial one walks.
  const uint8_t running = stick == 1 ? 1 : 0;
  int result = 0;
  if (running != mSteerRun) result = running != 0 ? 1 : 2;
  mSteerRun = running;
  // Speed comes fresh from the movement row on each call with no acceleration, so MoveWithGravity
  // leaves the ground speed as set here.
  SetSpeed(MoveRowF32(running != 0 ? 1 : 0), 0.0f);
  MoveWithGravity(mWorkYaw[0], 1.0f);
  return result;
}

// The sign of vyLimit chooses the side: a positive one caps the rise, a negative one the fall
// (limit -10 turns -14 into -10), and 0 means no limit. A speedLimit of 0 also means none. The
// limits apply after the move, so they first show in the next displacement.
void CPlayer::MoveWithGravityClamp(int16_t yaw, float vyLimit, float speedLimit) {
  MoveWithGravity(yaw, 1.0f);
  FVECTOR& v = Velocity();
  if (vyLimit > 0.0f) v.y = std::min(v.y, vyLimit);
  if (vyLimit < 0.0f) v.y = std::max(v.y, vyLimit);
  if (speedLimit != 0.0f) mGroundSpeed = std::min(mGroundSpeed, speedLimit);
}

// Differs from MoveWithGravity in having no scale and no lower limit on the vertical velocity.
void CPlayer::MoveAlongYaw(int16_t yaw) {
  const float rate = TimeRate();
  FVECTOR& v = Velocity();
  mPos.x += Vu0SinAngle16(yaw) * mGroundSpeed * rate;
  mPos.z += Vu0CosAngle16(yaw) * mGroundSpeed * rate;
  mPos.y += rate * v.y;
  mGroundSpeed += rate * mGroundAccel;
  v.y += Accel().y;
}

void CPlayer::MoveOnFloor(int16_t yaw) {
  const float rate = TimeRate();
  const float step = mGroundSpeed * rate;
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  // In mode 2 the coordinate across the surface is fixed 20 units off it and the step is spent on
  // the two others: kind 1 fixes x, kind 2 fixes z, and the remaining kinds fix y.
  if (mMode == 2) {
    // Bound to the wall plane.
    switch (mWallKind) {
      case 1:
        mPos.x = mWallSurface - 20.0f;
        mPos.z += c * step;
        mPos.y += s * step;
        break;
      case 2:
        mPos.z = mWallSurface + 20.0f;
        mPos.x += s * step;
        mPos.y += c * step;
        break;
      default:
        mPos.y = mWallSurface + 20.0f;
        mPos.x += s * step;
        mPos.z += c * step;
        break;
    }
  } else {
    // Without a floor polygon the normal points straight up, which makes the move purely
    // horizontal.
    const FVECTOR normal = mFloorFound != 0 ? FVECTOR{mFloorPoly.normal[0], mFloorPoly.normal[1], mFloorPoly.normal[2], 0.0f}
                                            : FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
    FVECTOR dir{s, 0.0f, c, 0.0f};
    const float along = Vu0DotProduct(&dir, &normal);
    // Removes the part of the heading that points into or out of the floor, then stretches the
    // rest to the full step, so slopes do not shorten it. Heading +z up a 45 degree slope leaves
    // (0, 0.5, 0.5); a step of 10 becomes about 7.07 up and 7.07 forward.
    dir = FVECTOR{dir.x - normal.x * along, dir.y - normal.y * along, dir.z - normal.z * along, 0.0f};
    FVECTOR move;
    Vu0ScaleToLength(&move, &dir, step);
    // These hold the displacement of this frame, with the time rate already in it, not a speed per
    // frame.
    Velocity().x = move.x;
    Velocity().z = move.z;
    mPos.x += move.x;
    mPos.y += move.y;
    mPos.z += move.z;
  }
  mGroundSpeed += mGroundAccel * rate;
}

float CPlayer::SpeedFromMotion(float scale) const {
  const FVECTOR delta = const_cast<CDraw&>(mForm[mCurForm]).GetRootDelta();
  const float length = Vu0Length(&delta) * scale;
  // The integrators multiply by the time rate again, so dividing here gives back the motion's own
  // displacement: a root delta of 6 at rate 0.5 gives speed 12, and 12 x 0.5 moves 6.
  const float rate = TimeRate();
  // At time rate 0 nothing is divided: the displacement itself is the speed.
  return rate == 0.0f ? length : length / std::max(rate, 0.0001f);
}

void CPlayer::MoveWithGravityByMotion(int16_t yaw, float scale) {
  mGroundSpeed = SpeedFromMotion(scale);
  // The speed is taken anew from the motion on each call, so no acceleration may add to it.
  mGroundAccel = 0.0f;
  MoveWithGravity(yaw, 1.0f);
}

void CPlayer::MoveOnFloorByMotion(int16_t yaw, float scale) {
  mGroundSpeed = SpeedFromMotion(scale);
  mGroundAccel = 0.0f;
  MoveOnFloor(yaw);
}

void CPlayer::AddMotionTrans(int mode) {
  FVECTOR delta = mForm[mCurForm].GetRootDelta();
  // Mode 1 takes only the height from the motion and leaves the horizontal position to other code.
  if (mode == 1) {
    mPos.y += delta.y;
    return;
  }
  // Sub-state 1 mirrors the sideways part. This has to happen in the motion's own axes, before the
  // yaw rotates them into the world.
  if (mSubState == 1) delta.x = -delta.x;
  const float s = Vu0SinAngle16(mYaw);
  const float c = Vu0CosAngle16(mYaw);
  mPos.x += delta.x * c + delta.z * s;
  mPos.z += delta.z * c - delta.x * s;
  mPos.y += delta.y;
}

// Shifts the position directly and leaves the ground speed alone, so the drift ends as soon as the
// stick returns to neutral.
void CPlayer::MoveAirByStick() {
  if (GetStickState() == 2) return;
  const float step = JumpValue(21) * TimeRate();
  const int16_t yaw = GetStickYaw();
  mPos.x += Vu0SinAngle16(yaw) * step;
  mPos.z += Vu0CosAngle16(yaw) * step;
}

void CPlayer::LoadJumpParams() {
  mGroundSpeed = JumpValue(13);
  mGroundAccel = JumpValue(15);
  Velocity().y = JumpValue(16);
  Accel().y = JumpValue(19);
}

void CPlayer::UpdateGlide() {
  if (GetCharType() != 0 || mTransformedFlag == 0) return;
  const bool gliding =
      mTransformKind == 0 || (mTransformKind == 5 && mWeaponId[std::clamp(mMeleeSlot, 0, 1)] == 0);
  // Gliding starts only once the rise is over; a vertical velocity of exactly 0 already qualifies.
  // Both R1 and cross must then be held on each call.
  if (!gliding || mGlideTimer > 0.0f || Velocity().y > 0.0f) return;
  if (!IsHeld(PAD_R1) || !IsHeld(PAD_CROSS)) return;
  // The id is the first SetMotion argument times 256 plus the second, here 800. Testing it keeps
  // the motion from being restarted on every call.
  if (mMainMotionId != 3 * 256 + 32) {
    if (mAirGuardState == 0) {
      SetMotion(3, 32, -1.0f, 0, 0, 0);
    } else if (mAirGuardState == 4) {
      SetMotion(3, 32, -1.0f, 255, 2, 5);
    }
  }
  if (Accel().y > -1.5f) Accel().y = -1.5f;
  const float speedMax = StatusParam(184);
  if (mGroundSpeed > speedMax) {
    mGroundSpeed = speedMax;
    mGroundAccel = 0.0f;
  }
  if (mAction == eActAirborne && mGroundSpeed < 1.0f) MoveAirByStick();
  const float vyMin = StatusParam(174);
  // Slows a fall that is faster than the limit, step by step and never past it: with limit -5 and
  // step 3, a velocity of -10 becomes -7, then -5.
  if (Velocity().y < vyMin) Velocity().y = std::min(Velocity().y + StatusParam(175), vyMin);
  if (GetStickState() == 1) {
    int16_t remaining = static_cast<int16_t>(GetStickYaw() - mYaw);
    // 910 is about 5 degrees in 16-bit angle units. The target yaw is moved along, so that
    // UpdateTurn does not turn the player back.
    TurnStep(&mYaw, &remaining, 910);
    mTargetYaw = mYaw;
  }
}

bool CPlayer::CheckDropAhead(int16_t yaw, bool high) {
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  // The ray starts 50 behind and 50 above the player, so a wall close in front is still caught.
  // Any wall hit means there is no drop to report.
  const FVECTOR from{mPos.x - s * 50.0f, mPos.y + 50.0f, mPos.z - c * 50.0f, 1.0f};
  float cosine = 0.0f;
  SCollisionPoly wall{};
  if (CastWallRay(&from, 250.0f, yaw, &cosine, &wall, 0x40)) return false;
  const float distance = StatusParam(high ? 185 : 70);
  const float drop = StatusParam(high ? 186 : 71);
  const FVECTOR ahead{mPos.x + s * distance, mPos.y + 100.0f, mPos.z + c * distance, 1.0f};
  FVECTOR ground;
  // Finding no ground at all counts as no drop. With the player at height 100 and ground at -150,
  // the fall of 250 is reported for a limit of 200.
  return ProbeGround(&ahead, &ground, nullptr) && mPos.y - ground.y > drop;
}

void CPlayer::ClearVelocity() {
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, Velocity().w};
  Accel() = FVECTOR{0.0f, 0.0f, 0.0f, Accel().w};
}

void CPlayer::ClearVelocityXZ() {
  Velocity().x = Velocity().z = 0.0f;
  Accel().x = Accel().z = 0.0f;
}

// Ends horizontal motion, sets the vertical launch and swaps the ground flag for the air flag. The
// air action count restarts at 0, so each lift-off begins a new count.
void CPlayer::LiftOff(float velocity, float accel) {
  ClearVelocityXZ();
  SetVelocity(1, velocity, accel);
  ClearSpeed();
  SetAirActionCount(0);
  SetStateFlag(PL_STATE_AIR);
  ClearStateFlag(PL_STATE_GROUND);
}

bool CPlayer::LandingCheck() {
  // Ground is tested only while falling, so a player who has just left the floor does not land
  // again on the way up.
  if (Velocity().y < 0.0f && CheckGround(Velocity().y)) {
    SetActionLand();
    return true;
  }
  return false;
}

void CPlayer::ClearVelocityAxis(int axis) {
  if (axis < 0 || axis > 2) return;
  Velocity()[axis] = 0.0f;
  Accel()[axis] = 0.0f;
}

void CPlayer::SetVelocity(int axis, float value, float accel) {
  if (axis < 0 || axis > 2) return;
  Velocity()[axis] = value;
  Accel()[axis] = accel;
}

// ---- Turning and the stick ----

int CPlayer::GetStickState() const {
  // Power below 53 is neutral (2), 53 to 112 a partial tilt (0) and 113 upwards a full tilt (1).
  // Note that 0 does not mean neutral.
  const uint16_t power = mInput.mStickPower[1];
  return power < 53 ? 2 : power < 113 ? 0 : 1;
}

int16_t CPlayer::GetStickYaw() const {
  // Turns the stick angle into a world yaw by adding the camera yaw and half a turn; the cast
  // wraps the sum into 16 bits.
  return static_cast<int16_t>(mInput.mStickAngle[1] + mCameraYaw + 0x8000);
}

int16_t CPlayer::GetStickYawDelta() const {
  return GetStickState() == 2 ? 0 : static_cast<int16_t>(GetStickYaw() - mYaw);
}

int16_t CPlayer::CalcYawToPos(const FVECTOR* pos) const {
  // Passing x before z makes yaw 0 point along +z, which matches the sine for x and cosine for z
  // used by the movement code.
  return static_cast<int16_t>(Vu0Atan2Angle16(pos->x - mPos.x, pos->z - mPos.z));
}

float CPlayer::DistanceTo(const FVECTOR* pos) const { return Vu0Distance(&mPos, pos); }

bool CPlayer::IsFacing(const FVECTOR* pos) const {
  const int16_t d = static_cast<int16_t>(CalcYawToPos(pos) - mYaw);
  // 0x3FFF is just under a quarter turn, so a point exactly at the side does not count as faced.
  return d >= -0x3FFF && d <= 0x3FFF;
}

bool CPlayer::IsYawWithin(const FVECTOR* pos, int16_t range, int16_t offset) const {
  const int16_t d = static_cast<int16_t>(CalcYawToPos(pos) - mYaw - offset);
  return d > -range && d < range;
}

bool CPlayer::IsHeightNear(float height, float range) const { return std::fabs(mPos.y - height) <= range; }

void CPlayer::TurnStep(int16_t* angle, int16_t* remaining, int16_t maxStep) {
  // The limit applies before the time rate, and the same rounded amount goes onto the angle and
  // off the remainder, so their sum stays fixed. With 1000 left, a limit of 910 and rate 0.5, the
  // turn is 455 and 545 remain.
  const int step = std::clamp<int>(*remaining, -maxStep, maxStep);
  const int16_t turned = Round16(static_cast<float>(step) * TimeRate());
  *angle = static_cast<int16_t>(*angle + turned);
  *remaining = static_cast<int16_t>(*remaining - turned);
}

void CPlayer::SetLockTurn(float frames, int16_t step) {
  if (mLockFlag == 0) {
    mTurnSpeed = 0;
    mTurnRemain = 0;
    return;
  }
  const int16_t remaining = static_cast<int16_t>(mLockYaw - mYaw);
  // With no step given, the speed is chosen to finish in the given frames: 8192 over 8 frames is
  // 1024 per frame. Frame counts below 1 are taken as 1, which avoids a division by zero.
  mTurnSpeed = step != 0 ? step : static_cast<int16_t>(std::abs(remaining) / std::max(frames, 1.0f));
  mTurnRemain = remaining;
}

void CPlayer::StartTurn(int16_t speed, float time, bool fromStick, bool force) {
  mTurnSpeed = speed;
  mTurnTimer = time;
  const bool neutral = GetStickState() == 2;
  if (fromStick) {
    mTargetYaw = neutral ? mYaw : GetStickYaw();
    return;
  }
  mTargetYaw = mLockYaw;
  if (mLockFlag != 0) {
    // Close to the target, with a neutral stick and no gun stance, the player keeps the current
    // facing rather than turning to the target; force overrides this.
    if (!force && mGunStance == 0 && neutral && DistanceTo(&mLockOnPos) <= StatusParam(55)) mTargetYaw = mYaw;
  } else if (mGunStance != 0) {
    mTargetYaw = mYaw;
  } else if (!neutral) {
    mTargetYaw = GetStickYaw();
  }
}

void CPlayer::StartTurnToTarget(int16_t speed, float time, int mode) {
  mTurnSpeed = speed;
  mTurnTimer = time;
  if (mGunStance != 0) {
    mTargetYaw = mLockFlag != 0 ? mLockYaw : mYaw;
    return;
  }
  const bool deflected = GetStickState() != 2;
  // With the stick deflected, mode 3 and above keep the previous target yaw, and mode 0 uses the
  // stored lock yaw without looking for a target. In the other cases a current target refreshes
  // the lock-on first.
  if (deflected && mode >= 3) return;
  if (!(deflected && mode == 0)) {
    FVECTOR target;
    if (CLockOnTarget::GetCurrent(mPlayerNo, &target) != nullptr) {
      mLockOnPos = target;
      mLockYaw = CalcYawToPos(&target);
      mLockFlag = 1;
    }
  }
  mTargetYaw = mLockYaw;
}

bool CPlayer::UpdateTurn() { return UpdateTurnToYaw(mTargetYaw); }

// True means the turn is over, either because the yaw was reached or because the time ran out. On
// running out the yaw stays where it is and does not jump to the goal.
bool CPlayer::UpdateTurnToYaw(int16_t yaw) {
  if (mTurnTimer <= 0.0f) return true;
  mTurnTimer -= TimeRate();
  if (mTurnTimer <= 0.0f) {
    mTurnTimer = 0.0f;
    return true;
  }
  const int remaining = static_cast<int16_t>(yaw - mYaw);
  const int step = std::abs(static_cast<int>(Round16(static_cast<float>(mTurnSpeed) * TimeRate())));
  // When the remainder fits into one step the yaw is set exactly, which prevents swinging back and
  // forth around it.
  if (std::abs(remaining) <= step) {
    mYaw = yaw;
    return true;
  }
  mYaw = static_cast<int16_t>(mYaw + (remaining > 0 ? step : -step));
  return false;
}

// ---- Weapons, bones, lock-on ----

const FMATRIX* CPlayer::GetBoneMatrix(int index) const {
  // The index counts within the current form; GetBoneTop supplies where that form starts in the
  // shared array. Null comes back for an index out of range or a missing bone.
  if (index < 0 || index >= PL_FORM_BONES) return nullptr;
  const CBone* bone = mpBone[GetBoneTop() + index];
  return bone != nullptr ? bone->mpWorld : nullptr;
}

int CPlayer::FindWeaponSlot(int weaponId) const {
  // -1 marks an empty slot, so searching for it would otherwise return the first empty one. If an
  // id sits in two slots, the lower slot wins.
  if (weaponId == -1) return -1;
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == weaponId) return slot;
  }
  return -1;
}

const FMATRIX* CPlayer::GetWeaponTipMatrix(int weaponId) const {
  const int slot = FindWeaponSlot(weaponId);
  return slot >= 0 && mpWeapon[slot] != nullptr ? mpWeapon[slot]->GetTipMatrix() : nullptr;
}

CBone* CPlayer::GetWeaponBone(int weaponId, int index) const {
  const int slot = FindWeaponSlot(weaponId);
  return slot >= 0 && mpWeapon[slot] != nullptr ? mpWeapon[slot]->GetBone(index) : nullptr;
}

int32_t CPlayer::GetWeaponState(int weaponId) const {
  const int slot = FindWeaponSlot(weaponId);
  return slot >= 0 ? mWeaponState[slot] : PL_WEAPON_STATE_NONE;
}

void CPlayer::SetWeaponState(int weaponId, int32_t state) {
  const int slot = FindWeaponSlot(weaponId);
  if (slot < 0) return;
  if (!KernelAssert(mWeaponState[slot] != PL_WEAPON_STATE_NONE, "false", SOURCE, 1190)) return;
  mWeaponState[slot] = state;
}

bool CPlayer::SelectWeapon(int weaponId, bool gun) {
  const int slot = FindWeaponSlot(weaponId);
  // Only a weapon whose slot state is 0 can be taken in hand; otherwise both slot and hand stay
  // unchanged.
  if (slot < 0 || mWeaponState[slot] != 0) return false;
  (gun ? mGunSlot : mMeleeSlot) = slot;
  mWeaponIdInHand = static_cast<int8_t>(weaponId);
  return true;
}

bool CPlayer::SetNewWeapon(int id) {
  int slot = -1;
  // Id 1 goes into the first empty slot of 0 and 1, id 6 into the first of 2 and 3. Any other id,
  // or a full pair, ends in the assertion and returns false.
  if (id == 1) {
    slot = mWeaponId[0] == -1 ? 0 : mWeaponId[1] == -1 ? 1 : -1;
  } else if (id == 6) {
    slot = mWeaponId[2] == -1 ? 2 : mWeaponId[3] == -1 ? 3 : -1;
  }
  if (!KernelAssertMsg(slot >= 0, "false", "[CPlayer::SetNewWeapon] arienai.", SOURCE, 1424)) return false;
  mWeaponId[slot] = static_cast<int8_t>(id);
  return true;
}

int8_t CPlayer::GetFormWeaponSlot() const {
  const int32_t kind = GetFormWeaponKind();
  // Kind -1 means the form has no weapon of its own, so the equipped melee weapon's id is
  // returned. Kind 5 gives no weapon, and any other kind is itself the id.
  if (kind == -1) return mWeaponId[std::clamp(mMeleeSlot, 0, PL_WEAPON_SLOTS - 1)];
  if (kind == 5) return -1;
  return static_cast<int8_t>(kind);
}

int CPlayer::CountMultiLock() const { return CLockOnTarget::CountMultiLock(mPlayerNo); }

CLockOnTarget* CPlayer::GetMultiTarget(int slot, FVECTOR* out) const {
  return CLockOnTarget::GetMultiTarget(mPlayerNo, slot, out);
}

bool CPlayer::GetLockOnPos(FVECTOR* out) const {
  if (mLockFlag == 0) return false;
  *out = mLockOnPos;
  return true;
}

void CPlayer::SetBodyPushWeight(uint8_t value) {
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    CCollision* volume = mCollision.GetVolume(slot);
    // Only volumes whose entry carries the push flag are changed; the weight of other volumes
    // stays as it was.
    if (volume != nullptr && volume->mpEntry != nullptr && (volume->mpEntry[0] & COLLISION_ENTRY_PUSH)) {
      volume->mPushWeight = value;
    }
  }
}

// ---- Feedback and drawing ----

void CPlayer::SetPadVibe(int level) {
  if (mSplitFlag != 0 || level < 0 || level > 9) return;
  static constexpr int kLarge[5] = {32, 64, 96, 128, 160};
  static constexpr int kFrames[5] = {4, 6, 8, 10, 12};
  // Two neighbouring levels share one strength: level 7 halves to index 3, giving 128 for 10
  // frames. The split player never vibrates the pad.
  CPadVibe::Request(0, 1, kLarge[level / 2], kFrames[level / 2], 0);
}

void CPlayer::StopPadVibe() {
  if (mSplitFlag == 0) CPadVibe::Request(0, 0, 0, 0, 0);
}

void CPlayer::KillShadow() {
  mShadow.Kill();
}

void CPlayer::SetShadowMode(int mode) {
  // During a split the request is only remembered; EndSplit applies it later.
  if (mSplitHold != 0) {
    mPendingShadowMode = mode;
    return;
  }
  if (!KernelAssert(mode >= 0 && mode <= 3, "false", SOURCE, 502)) return;
  switch (mode) {
    case 0:
      // Mode 3 is sticky: requests for 0, 1 or 2 are ignored once it is set. Modes 1 and 2 are
      // both stored as 2.
      if (mShadowMode == 3) return;
      mShadowMode = 0;
      KillShadow();
      break;
    case 3:
      mShadowMode = 3;
      KillShadow();
      break;
    default:
      if (mShadowMode == 3) return;
      mShadowMode = 2;
      if (mShadow.IsEmpty()) mShadow = EfcShadowCreate(1, this, 2.5f);
      break;
  }
}

void CPlayer::SetShadowModeNow(int mode) {
  // Writing the mode first lifts the lock of mode 3, so the call below can apply any mode.
  mShadowMode = mode;
  SetShadowMode(mode);
}

void CPlayer::SuspendShadow() {
  mPendingShadowMode = mShadowMode;
  mShadowMode = 0;
  KillShadow();
}

void CPlayer::SetDrawMode(int mode) {
  mDrawMode = mode;
  for (CDraw& form : mForm) {
    if (!form.IsModelSet()) continue;
    if (mode == 2) {
      form.GetModel()->SetOtMode128();
    } else {
      form.GetModel()->SetOtLvObj();
    }
  }
  SetWeaponDrawMode(mode);
  for (CPlayerWeapon* weapon : mpWeapon) {
    if (weapon != nullptr) weapon->SetOtMode(mode);
  }
}

void CPlayer::SetDrawEffect(int kind, uint32_t color, float value) {
  static constexpr uint32_t kTints[3] = {0xA0808080, 0xA0404080, 0xA0808040};
  const auto eachModel = [this](auto&& apply) {
    for (CDraw& form : mForm) {
      if (form.IsModelSet()) apply(form.GetModel());
    }
  };
  switch (kind) {
    case 0:
    case 1:
    case 2:
      // Kinds 0 to 2 are fixed tints that last while the player is down. UpdateDrawEffect then
      // leads them, like kinds 3 and 4, through the fade of kind 5 to the off state 7.
      eachModel([&](CModel* model) { model->StartColorFadeOut(kTints[kind], 0.0f); });
      mDrawEffectTimer = 0.0f;
      break;
    case 3:
      eachModel([&](CModel* model) { model->StartColorFadeOut(color, 0.0f); });
      mDrawEffectTimer = value;
      break;
    case 4:
      eachModel([&](CModel* model) { model->StartColorPulse(color, 0.05f, 0.0f); });
      break;
    case 5:
      // Asking again for a running fade must not restart its 30-frame timer; the code after the
      // switch still runs and passes the kind on to the weapons.
      if (mDrawEffect == 5) break;
      eachModel([](CModel* model) { model->FadeOutColor(1.0f / 30.0f); });
      mDrawEffectTimer = 30.0f;
      break;
    case 6:
      eachModel([](CModel* model) {
        model->StartColorFadeIn(0x30101010, 1.0f);
        model->PauseColorFade();
      });
      break;
    case 7:
      if (mDrawEffect == 7) break;
      eachModel([](CModel* model) { model->StopColorFade(); });
      break;
    default:
      KernelAssert(false, "false", SOURCE, 794);
      return;
  }
  mDrawEffect = kind;
  mDrawEffectColor = color;
  SetWeaponDrawEffect(kind);
  for (CPlayerWeapon* weapon : mpWeapon) {
    if (weapon != nullptr) weapon->SetColorEffect(kind, color);
  }
}

void CPlayer::UpdateDrawEffect() {
  KernelStep("CPlayer::UpdateDrawEffect");
  const int kind = mDrawEffect;
  switch (kind) {
    case 0:
    case 1:
    case 2:
      if (mAction != eActDown) SetDrawEffect(5, mDrawEffectColor, 0.0f);
      break;
    case 3:
      mDrawEffectTimer -= TimeRate();
      if (mDrawEffectTimer <= 0.0f) SetDrawEffect(5, mDrawEffectColor, 0.0f);
      break;
    case 4:
      if (mAction != eActCaught) SetDrawEffect(5, mDrawEffectColor, 0.0f);
      break;
    case 5:
      mDrawEffectTimer -= TimeRate();
      if (mDrawEffectTimer <= 0.0f) SetDrawEffect(7, mDrawEffectColor, 0.0f);
      break;
    case 6:
      // Has no end condition here: the effect holds until another SetDrawEffect call replaces it,
      // while the models' fades are still updated below.
      break;
    case 7:
      return;
    default:
      KernelAssert(false, "false", SOURCE, 865);
      return;
  }
  for (CDraw& form : mForm) {
    if (form.IsModelSet()) form.GetModel()->UpdateColorFade();
  }
}

void CPlayer::StartBoneSway(int skip, float value) {
  if (skip != 0) return;
  CCnsRandom& sway = mSway[mCurForm];
  for (int axis = 0; axis < 3; ++axis) {
    sway.mScaleRange[axis] = 0.0f;
    sway.mRotationRange[axis] = 0.0f;
  }
  // The sway moves the bone sideways and lengthwise by up to 10 and never vertically. It is not
  // endless, so the duration given by the caller bounds it.
  sway.mTranslationRange[0] = 10.0f;
  sway.mTranslationRange[1] = 0.0f;
  sway.mTranslationRange[2] = 10.0f;
  sway.mEndless = 0;
  sway.mDuration = value;
  sway.mEnable = 1;
}

void CPlayer::InitLookAt() {
  CBone* head = mpBone[5];
  if (head == nullptr) return;
  head->mpConstraint = &mLookAt;
  mLookAt.Init();
  mLookAt.mAimMode = CNS_DIR_STORED_DIR;
  mLookAt.mAimLimit = 1;
  // Cosine and sine of 45 degrees, the limit for the aim. The weight starts at 0, so the head
  // follows its motion until UpdateLookAt raises it.
  mLookAt.mAimLimitCos = 0.70710678f;
  mLookAt.mAimLimitSin = 0.70710678f;
  mLookAt.mUpLimit = 1;
  mLookAt.mUpLimitCos = -1.0f;
  mLookAt.mUpLimitSin = 0.0f;
  mLookAt.mAimWeight = 0.0f;
  mLookAtWeight = 0.0f;
}

void CPlayer::UpdateLookAt() {
  const FMATRIX* head = mpBone[5] != nullptr ? mpBone[5]->mpWorld : nullptr;
  if (mLockFlag != 0 && mGunStance != 0 && head != nullptr) {
    FVECTOR dir{mLockOnPos.x - head->m[3][0], mLockOnPos.y - head->m[3][1], mLockOnPos.z - head->m[3][2], 0.0f};
    // A target below the head is treated as level with it, so the head never aims downwards.
    dir.y = std::max(dir.y, 0.0f);
    Vu0UnitVector(&mLookAtTarget, &dir);
    mLookAt.mAim = mLookAtTarget;
    mLookAtWeight = 0.5f;
  } else {
    mLookAtWeight = 0.0f;
  }
  mLookAt.mAimWeight = mLookAtWeight;
}

void CPlayer::BindFootChains() {
  const int top = GetBoneTop();
  static constexpr int kLegs[2][3] = {{19, 20, 21}, {15, 16, 17}};
  for (int foot = 0; foot < 2; ++foot) {
    CBone* root = mpBone[top + kLegs[foot][0]];
    CBone* middle = mpBone[top + kLegs[foot][1]];
    CBone* end = mpBone[top + kLegs[foot][2]];
    if (root == nullptr || middle == nullptr || end == nullptr) continue;
    mFootIK[foot].Init();
    mFootIK[foot].SetBone(root, middle, end, BONE_AXIS_X, BONE_AXIS_Y);
    // The chain is only bound here; PlaceFeet decides on each call whether it is active. A leg
    // with a missing bone is left unbound.
    mFootIK[foot].mEnable = 0;
  }
}

void CPlayer::PlaceFeet() {
  KernelStep("CPlayer::PlaceFeet");
  const bool gunAttack = mAction == eActAttack && ((mActionKind >= eActGunStance && mActionKind <= eActGunStop) ||
                                                   mAttackId == -122);
  const bool placing = (mStateFlags & PL_STATE_AIR) == 0 && ((mActionAttr & PL_ATTR_FOOT_PLACEMENT) || gunAttack);
  static constexpr int kFeet[2] = {21, 17};
  for (int foot = 0; foot < 2; ++foot) {
    CCnsIK& ik = mFootIK[foot];
    const FMATRIX* bone = GetBoneMatrix(kFeet[foot]);
    FVECTOR ground;
    SCollisionPoly poly{};
    bool enable = false;
    if (placing && bone != nullptr) {
      // The probe starts 50 above the foot, so ground the foot has already sunk into is still
      // found.
      const FVECTOR from{bone->m[3][0], bone->m[3][1] + 50.0f, bone->m[3][2], 1.0f};
      if (ProbeGround(&from, &ground, &poly) && mPos.y + 14.0f > mFloorHeight) {
        const float horizontal = std::sqrt(poly.normal[0] * poly.normal[0] + poly.normal[2] * poly.normal[2]);
        // Measures how far the floor normal rises above the horizontal. 0.5236 is 30 degrees, so
        // floors sloping up to 60 degrees are accepted; a flat one gives 90 degrees.
        enable = std::atan2(poly.normal[1], horizontal) >= 0.5236f;
      }
    }
    if (enable) {
      ik.mFloorLimit = ground.y;
      ik.mReach = 23.0f;
    }
    ik.mEnable = enable ? 1 : 0;
  }
}

void CPlayer::UpdateDelayedBurst() {
  KernelStep("CPlayer::UpdateDelayedBurst");
  if (mBurstFlag == 0) return;
  mBurstTimer -= TimeRate();
  if (mBurstTimer > 0.0f) return;
  // Cleared before the damage is dealt, so one request sets off one burst.
  mBurstFlag = 0;
  mBurstTimer = 0.0f;
  CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  IActor* enemies[kBurstEnemyMax];
  int count = 0;
  for (IActor* enemy = sets != nullptr ? sets->IterateStart() : nullptr; enemy != nullptr; enemy = sets->IterateNext()) {
    const CWork* work = dynamic_cast<const CWork*>(enemy);
    // Enemies are gathered first and hit afterwards, so ApplyDamage does not run while the set is
    // being iterated. Those whose life state is not running are left out.
    if (work != nullptr && work->GetLifeState() != WORK_STATE_RUNNING) continue;
    if (!KernelAssertMsg(count < kBurstEnemyMax, "false", "EnemyList overflow.", SOURCE, 276)) return;
    enemies[count++] = enemy;
  }
  const int record = DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  // The record is chosen by difficulty and the one-hit setting, and used only if it lies within
  // the loaded count.
  const SAttackStatus* status =
      mpBurstStatus != nullptr && record >= 0 && record < mBurstStatusCount ? &mpBurstStatus[record] : nullptr;
  for (int i = 0; i < count; ++i) enemies[i]->ApplyDamage(status, this);
  EfcCreate(82, GetBoneMatrix(1), this);
}

bool CPlayer::ConsumeWallRequest() {
  const uint8_t request = mWallRequest;
  if (request == 255) return false;
  // Consumed before it is matched, so a request that fits no change from the present wall is
  // dropped and not tried again next frame. For example, on wall kind 0 request 6 leads to wall 1,
  // while request 8 does nothing.
  mWallRequest = 255;
  int next = -1;
  switch (mWallKind) {
    case 0:
      next = request == 1 || request == 4 || request == 9 ? 2 : request == 6 ? 1 : -1;
      break;
    case 1:
      next = request == 8 ? 2 : request == 11 ? 0 : -1;
      break;
    case 2:
      next = request == 0 || request == 5 || request == 10 ? 0 : request == 7 ? 1 : -1;
      break;
    default:
      return true;
  }
  if (next < 0) return false;
  SetActionWall(next);
  return true;
}

bool CPlayer::IsInteractPressed() const {
  if (IsEventLocked() || mHoldFlag != 0 || mInteractUsed != 0) return false;
  if ((mStateFlags & PL_STATE_GROUND) == 0) return false;
  // The event update and the items ask before this frame's move has read the pad into the
  // player's record (which still holds the last frame's).
  return IsPressedNow(PAD_CIRCLE);
}

// Styles outside 0 to 5 are clamped to the table, and every level other than 0 reads the second
// column.
float GetStyleNextExp(int style, int level) { return kStyleNextExp[std::clamp(style, 0, 5)][level == 0 ? 0 : 1]; }

float CPlayer::GetStyleExpLimit() const { return GetStyleNextExp(mStyle, mStyleLevel); }

void CPlayer::AddStyleExp(float amount) {
  static constexpr int kNotices[6][2] = {{26, 27}, {30, 31}, {24, 25}, {28, 29}, {-1, -1}, {-1, -1}};
  const auto levelUp = [this](int notice) {
    ApplyStyleAbilities();
    const CGameMediator* mediator = GetGameMediator();
    if (notice >= 0 && mediator != nullptr && mediator->mpItemGet != nullptr) mediator->mpItemGet->Request(notice, 4);
  };
  const int style = std::clamp(mStyle, 0, 5);
  // The two level tests follow one another, so one large award can pass both. At level 0, 29000
  // plus 2000 passes 30000: level 1 begins with 1000 left over. Reaching 99999 at level 1 gives
  // level 2, where the experience stays pinned at that value.
  mStyleExp += amount;
  const float first = GetStyleNextExp(style, 0);
  const float last = GetStyleNextExp(style, 1);
  if (mStyleLevel == 0 && mStyleExp >= first) {
    mStyleLevel = 1;
    mStyleExp -= first;
    levelUp(kNotices[style][0]);
  }
  if (mStyleLevel == 1 && mStyleExp >= last) {
    mStyleLevel = 2;
    mStyleExp = last;
    levelUp(kNotices[style][1]);
  }
  if (mStyleLevel >= 2) mStyleExp = last;
}
