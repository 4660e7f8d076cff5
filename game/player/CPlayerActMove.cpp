// The ground and air movement actions: standing, the run start and the run, the jump take-off and
// rise, the air jump, landing, the airborne fall and the sideways jump.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/effect/CEfc.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerAct.h"
#include "high/effect/CEffectBase.h"

using plact::Motion;
using plact::RunDown;

namespace {

constexpr float kDegree = 6.2831855f / 360.0f;
constexpr int16_t kRunDeadTurn = 182;    // 1 degree: finer turns are not taken
constexpr int kLeanTurnCap = 910;        // 5 degrees of turn give the full lean
constexpr float kLeanMax = 10.0f * kDegree;
// At rate 1 the lean needs 40 frames to go from upright to the full 10 degrees.
constexpr float kLeanStep = 0.25f * kDegree;
constexpr float kShortHopGravity = -10.0f;

// The colour type of the weapon that grants the air jump: the melee weapon in hand, else the
// first equipped melee weapon with a colour.
int AirJumpColourType(const CPlayer& player) {
  static constexpr int kByWeapon[5] = {0, 1, 2, 3, 4};
  const int inHand = player.mWeaponIdInHand;
  if (inHand >= 0 && inHand < 5) return kByWeapon[inHand];
  for (int slot = 0; slot < PL_MELEE_SLOTS; ++slot) {
    const int id = player.mWeaponId[slot];
    if (id >= 0 && id < 5) return kByWeapon[id];
  }
  // With no melee weapon equipped the colour is the same as for weapon 4.
  return 4;
}

}  // namespace

// ---- Action 1: standing ----

void CPlayer::ActNeutral() {
  // Step 0 waits, step 1 plays the idle motion (0, 3). Timer 1 counts toward that motion, timer 0
  // toward the return to the plain stand (0, 0).
  UpdateMotion();
  const float rate = TimeRate();
  switch (GetCharType()) {
    case 1:
    case 2:
      return;
    case 3:
      // Setting the flag to 2 makes this a one-time switch, and step 2 has no branch below, so the
      // idle motion does not follow it.
      if (mResumeFlag == 1 && mMainMotionId != Motion(9, 0)) {
        SetMotion(9, 0, -1.0f, 255, 0, 10);
        mResumeFlag = 2;
        mActStep = 2;
        return;
      }
      if (mActStep == 1) {
        // Step 2 is final here: the idle motion plays once per entry into the action and then the
        // stand stays.
        if (GetMotionState(1) == MOTION_STATE_END) {
          SetMotion(0, 0, -1.0f, 255, 0, 15);
          mActStep = 2;
        }
      } else if (mActStep == 0) {
        if (IsEventLocked() || mFormKind != 0) {
          if (mWeaponForm == 1) AddMotionTrans(0);
        } else if (RunDown(&mActionTimer[1], rate)) {
          SetMotion(0, 3, -1.0f, 255, 0, 15);
          mActStep = 1;
        }
      }
      return;
    default:
      break;
  }
  // Once the idle motion has been started, the other characters just let it play.
  if (mActStep != 0) return;
  // Under an event lock, in a form or in another motion, the idle countdown does not run. This
  // branch only sees to getting back to the plain stand.
  if (IsEventLocked() || mMainMotionId != Motion(0, 0) || mFormKind != 0) {
    if (mMainMotionId == Motion(6, 4)) {
      if (RunDown(&mActionTimer[1], rate)) SetMotion(0, 0, -1.0f, 255, 0, 10);
      return;
    }
    // The order of the tests matters: timer 0 runs down only while the enemy sets are idle, so the
    // player holds his present pose as long as something is going on.
    if (plact::EnemySetsIdle() && RunDown(&mActionTimer[0], rate) && mMainMotionId != Motion(0, 0)) {
      SetMotion(0, 0, -1.0f, 255, 0, 15);
    }
    if (mMainMotionId == Motion(13, 6) && GetWeaponState(0) == 0) SetMotion(0, 0, -1.0f, 255, 0, 15);
    if (mMainMotionId == Motion(13, 6) || mMainMotionId == Motion(7, 0)) AddMotionTrans(0);
    return;
  }
  if (RunDown(&mActionTimer[1], rate)) {
    SetMotion(0, 3, -1.0f, 255, 0, 15);
    mActStep = 1;
  }
}

// ---- Action 2: run start ----

void CPlayer::ActRunStart() {
  if (mActStep == 0) {
    Velocity().y = 0.0f;
    Accel().y = 0.0f;
    mGroundSpeed = MoveRowF32(0);
    mTargetYaw = GetStickYaw();
    mActionTimer[0] = MoveRowF32(3);
    const int16_t remaining = static_cast<int16_t>(mTargetYaw - mYaw);
    // Spreads the whole turn over the start time: 90 degrees (16384) in 8 frames is 2048 a frame.
    // The floor of 1 keeps a zero time from dividing by zero.
    mTurnSpeed = static_cast<int16_t>(std::abs(static_cast<int>(remaining)) / std::max(mActionTimer[0], 1.0f));
    mTurnRemain = remaining;
    SetMotion(0, 1, -1.0f, 255, 0, 3);
    mLean = 0.0f;
    mActStep = 1;
  } else {
    TurnStep(&mYaw, &mTurnRemain, mTurnSpeed);
    UpdateMotion();
  }
  // Moves toward the target from the first frame on, while the body is still turning to it.
  MoveOnFloor(mTargetYaw);
  if (RunDown(&mActionTimer[0], TimeRate())) SetAction(eActRun);
}

// ---- Action 3: run ----

void CPlayer::ActRun() {
  const float rate = TimeRate();
  if (mActStep == 0) {
    mActionTimer[0] = MoveRowF32(5);
    mLean = 0.0f;
    mActStep = 1;
  }
  UpdateMotion();
  const int stick = GetStickState();
  if (stick != 2) {
    const int16_t stickYaw = GetStickYaw();
    // Below one degree the old target stays, so a slightly trembling stick does not shift the
    // course.
    if (std::abs(static_cast<int>(static_cast<int16_t>(stickYaw - mYaw))) >= kRunDeadTurn) mTargetYaw = stickYaw;
  }
  int16_t turn = static_cast<int16_t>(mTargetYaw - mYaw);
  const int capped = std::min(std::abs(static_cast<int>(turn)), kLeanTurnCap);
  // The lean is opposite in sign to the turn and proportional up to the cap: a turn of +455 asks
  // for -5 degrees, 910 or more for the full 10.
  const float leanTarget = (turn > 0 ? -1.0f : 1.0f) * static_cast<float>(capped) * kLeanMax / kLeanTurnCap;
  const float leanStep = kLeanStep * rate;
  // Approaches by at most one step either way and lands exactly on the target, so the lean does
  // not swing around it.
  mLean += std::clamp(leanTarget - mLean, -leanStep, leanStep);
  TurnStep(&mYaw, &turn, MoveRowTurn());

  const bool running = mActionFlag != 0;
  const float walk = MoveRowF32(0);
  const float run = MoveRowF32(1);
  const float wanted = running ? run : walk;
  // Within one step of the wanted speed it snaps there and clears the acceleration, which would
  // otherwise carry the speed past it.
  if (std::fabs(mGroundSpeed - wanted) < std::fabs(mGroundAccel)) SetSpeed(wanted, 0.0f);

  uint8_t runNumber = 2;
  if (mTransformedFlag != 0) runNumber = 51;
  // Comes last because it overrides the transformed number 51.
  if (GetCharType() == 3 && mCostumeSpecial != 0 && mWeaponForm == 0) runNumber = 30;
  if (running) {
    if (stick == 0) {
      mActionFlag = 0;
      SetSpeed(walk, 0.0f);
      SetMotion(0, 1, -1.0f, 255, 0, 5);
    } else if (mMainMotionId != Motion(0, runNumber)) {
      SetMotion(0, runNumber);
    }
  } else if (stick != 1) {
    // Any stick state other than 1 refills the timer, so the stick must stay in state 1 without a
    // break for the whole time before the run begins.
    mActionTimer[0] = MoveRowF32(5);
  } else if (RunDown(&mActionTimer[0], rate)) {
    mActionFlag = 1;
    // Acceleration that covers the gap in the given time: from 8 to 20 in 6 frames is 2 a frame.
    // The snap above then ends it.
    mGroundAccel = (run - mGroundSpeed) / std::max(MoveRowF32(4), 1.0f);
    SetMotion(0, runNumber, -1.0f, 255, 0, 5);
  }
  MoveOnFloor(mTargetYaw);
}

// ---- Actions 5 to 9: the jump ----

void CPlayer::ActJump() {
  if (mActStep == 0) {
    const int16_t stickYaw = GetStickYaw();
    switch (mJumpType) {
      case 2:
        SetMotion(0, 9);
        // Faces half a turn away from the stick, so this jump shows the player's back to the stick
        // direction.
        mYaw = static_cast<int16_t>(stickYaw + 0x8000);
        break;
      case 4:
        SetMotion(0, 4);
        break;
      case 0:
      case 1:
      case 3: {
        SetMotion(0, 5);
        mTargetYaw = stickYaw;
        const int16_t remaining = static_cast<int16_t>(stickYaw - mYaw);
        // Five equal steps, 10000 giving 2000 a frame. Only type 0 takes them below; types 1 and 3
        // keep their facing during the take-off.
        mTurnSpeed = static_cast<int16_t>(std::abs(static_cast<int>(remaining)) / 5);
        mTurnRemain = remaining;
        break;
      }
      default:
        break;
    }
    // Called after the type has been handled, and again in ActJumpRise when the button is held on
    // its first frame.
    LoadJumpParams();
    mActionTimer[0] = 9.0f;
    Velocity().x = Velocity().z = 0.0f;
    SetAirActionCount(0);
    mActStep = 1;
    return;
  }
  if (mJumpType == 0) TurnStep(&mYaw, &mTurnRemain, mTurnSpeed);
  // The motion's event trigger marks the take-off; a take-off motion that ends (or a character
  // without one) without raising it still leaves the ground, or the player would crouch for ever.
  const int status = UpdateMotion();
  if (mTrigger4 != 0 || status != MOTION_STATE_PLAY) SetAction(eActJumpRise);
}

void CPlayer::ActJumpRise() {
  if (LandingCheck()) return;
  UpdateGuardHold();
  UpdateMotion();
  const float rate = TimeRate();
  switch (mActStep) {
    case 0:
      // The button decides twice: held on this first frame it loads the parameters of air kind 1,
      // and released when the five frames are over it cuts the rise short.
      if (IsHeld(PAD_CROSS)) {
        mAirKind = 1;
        LoadJumpParams();
      }
      mActionTimer[0] = 5.0f;
      mActStep = 1;
      break;
    case 1:
      if (RunDown(&mActionTimer[0], rate)) {
        // The strong pull lasts until the speed is under 18.5: from 40 it falls to 30, 20, then
        // 10, and step 2 puts the gravity back to -1.5.
        if (!IsHeld(PAD_CROSS)) Accel().y = kShortHopGravity;
        mActStep = 2;
      }
      break;
    case 2:
      if (Velocity().y < 18.5f) {
        Accel().y = -1.5f;
        mActionTimer[0] = 14.0f;
        mActStep = 3;
      }
      break;
    case 3:
      if (RunDown(&mActionTimer[0], rate)) {
        // After 14 frames at -1.5 the jump's own gravity value takes over for the rest of the
        // flight.
        Accel().y = JumpValue(20);
        mActStep = 4;
      }
      break;
    default:
      // Applied per call without the time rate; about 14 calls halve the forward speed.
      mGroundSpeed *= 0.95f;
      break;
  }
  MoveAirByStick();
  MoveWithGravity(mTargetYaw, 1.0f);
  UpdateGlide();
}

void CPlayer::ActAirJump() {
  switch (mActStep) {
    case 0: {
      const bool deflected = GetStickState() != 2;
      // Type 4 is the jump without a direction. It leaves the yaw alone here and later picks
      // motion 38 instead of 39.
      mJumpType = deflected ? 0 : 4;
      mAttackCount = 0;
      mGunAttackCount = 0;
      SetMotion(0, 17);
      if (deflected) mYaw = mTargetYaw = GetStickYaw();
      LoadJumpParams();
      if (GetCharType() == 0) {
        CEffectBase* effect = plact::BoneEffect(this, 131, 1, 0x20, false);
        // May be null, and then the jump goes on without the coloured effect.
        if (effect != nullptr) {
          uint8_t rgb[3] = {};
          EfcGetColor(AirJumpColourType(*this), &rgb[0], &rgb[1], &rgb[2]);
          effect->mOverrideMode = 2;
          for (int i = 0; i < 3; ++i) effect->mOverrideColour[i] = rgb[i];
        }
      }
      mActStep = 1;
      return;
    }
    case 1:
      if (UpdateMotion() == MOTION_STATE_END && mMainMotionId == Motion(0, 17)) {
        SetMotion(0, mJumpType == 4 ? 38 : 39);
        // Asked when the take-off motion ends, not at the press: a button still held then loads
        // the parameters of air kind 3 and renews the lift.
        if (IsHeld(PAD_CROSS)) {
          mAirKind = 3;
          LoadJumpParams();
        }
        mActStep = 2;
      }
      // There is no landing check in this step; it begins with AirFrame in the next one.
      MoveAirByStick();
      MoveWithGravity(mTargetYaw, 1.0f);
      return;
    default:
      plact::AirFrame(this);
      return;
  }
}

void CPlayer::ActLand() {
  if (UpdateMotion() == MOTION_STATE_END) SetActionNeutral(5);
}

void CPlayer::ActAirborne() {
  if (LandingCheck()) return;
  UpdateGuardHold();
  UpdateGlide();
  MoveWithGravity(mTargetYaw, 1.0f);
  // Type 6 keeps its forward speed and, when the timer is out, eases once into motion 41 over a
  // long blend. The other types lose 2 percent of speed a call, half in about 35 calls.
  if (mJumpType != 6) {
    UpdateMotion();
    mGroundSpeed *= 0.98f;
    return;
  }
  UpdateMotion();
  if (mActStep == 0 && RunDown(&mActionTimer[0], TimeRate())) {
    SetMotion(0, 41, -1.0f, 255, 0, 50);
    mActStep = 1;
  }
}

// ---- Actions 15 and 16: the sideways jump ----

void CPlayer::ActSideJump() {
  if (mJumpType == 1) SetMotion(0, 7, -1.0f, 255, 0, 3);
  if (mJumpType == 3) SetMotion(0, 8, -1.0f, 255, 0, 3);
  // This action lasts a single call: it picks the motion by side and hands over to
  // ActSideJumpMove, which carries out the movement.
  SetAction(eActSideJumpMove);
  SetAirActionCount(1);
  plact::StyleBonus(this, 315, 33, 36, 35, 34, 86);
}

void CPlayer::ActSideJumpMove() {
  if (mJumpType != 1 && mJumpType != 3) return;
  if (UpdateMotion() == MOTION_STATE_END) {
    SetActionNeutral(5);
    return;
  }
  // The path comes from the motion itself; no speed or gravity is applied here.
  AddMotionTrans(0);
}
