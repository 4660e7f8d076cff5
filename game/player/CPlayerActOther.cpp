// The guard and its reactions, the reaction to notifications, the launch, getting up, death,
// being seized and appearing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/chara/shell/CPl000Shl.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerAct.h"
#include "game/effect/Efc.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

using plact::ByPlayer;
using plact::InAir;
using plact::Motion;
using plact::MotionEnded;
using plact::RunDown;
using plact::SetAirFlags;
using plact::SetGroundFlags;

namespace {

constexpr const char* SOURCE = "game/CPlayerMove";

}  // namespace

// ---- Action 19: guard ----

void CPlayer::ActGuard() {
  // The effect's number is also the signal that stops it, so creation and every Raise must use the
  // same value for the same player.
  const int stop = ByPlayer(*this, 31, 113);
  // Starts the held part again when its motion runs out. Kind 1 enters its motion at frame 20,
  // past the opening.
  const auto restart = [this] {
    if (mGuardKindArg == 0) {
      SetMotion(24, 30);
    } else {
      SetMotion(24, 10, 20.0f, 255, 0, 5);
    }
  };
  // Kind 0 goes through steps 1 (held) and 2 (lowering). Kind 1 goes through 3 (held with charge)
  // and 4 (release).
  switch (mActStep) {
    case 0:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      ClearStateFlag(PL_STATE_CHAINED);
      if (mGuardKindArg == 0) {
        // A non-zero start kind skips the raising motion and begins in the held one, as when the
        // guard resumes after a blocked hit.
        SetMotion(24, mGuardStartKind != 0 ? 30 : 0);
        mActStep = 1;
      } else {
        if (mGuardStartKind != 0) {
          SetMotion(24, 10, 20.0f, 255, 0, 5);
          // A resumed guard has no minimum time left and takes style state 1 at once. A fresh one
          // must earn both through the timer and the charge.
          mActionTimer[0] = 0.0f;
          mStyleState = 1;
        } else {
          EfcCreate(stop, GetBoneMatrix(1), this);
          SetMotion(24, 10);
          mActionTimer[0] = StatusParam(180);
          mGuardCharge = 0.0f;
          mStyleState = 0;
        }
        mActStep = 3;
      }
      return;
    case 1:
      if (MotionEnded(this)) restart();
      if (!IsHeld(PAD_CIRCLE)) {
        ClearStateFlag(PL_STATE_GUARDING);
        SetMotion(24, mGuardOutcome == 6 ? 31 : 1);
        mActStep = 2;
      }
      return;
    case 2:
      if (MotionEnded(this)) SetActionNeutral(10);
      return;
    case 3: {
      if (MotionEnded(this)) SetMotion(24, 10, 20.0f);
      const float rate = TimeRate();
      mGuardCharge += rate;
      if (mGuardCharge >= StatusParam(182)) mStyleState = 1;
      // Ends after the minimum time, once the button is up or the charge has reached its limit.
      // With a minimum of 20 and a limit of 120, letting go at 10 still waits for 20, and holding
      // on ends at 120.
      if (RunDown(&mActionTimer[0], rate) && !(IsHeld(PAD_CIRCLE) && mGuardCharge < StatusParam(181))) {
        SetMotion(24, 11);
        gEfcPubStop.Raise(stop);
        mActStep = 4;
      }
      return;
    }
    default:
      if (MotionEnded(this)) {
        gEfcPubStop.Raise(stop);
        SetActionNeutral(10);
      }
      return;
  }
}

// ---- Action 20: guarded hit ----

void CPlayer::ActGuardHit() {
  const int kind = mGuardOutcome;
  switch (mActStep) {
    case 0: {
      ClearStateFlag(PL_STATE_CHAINED);
      const int effect = kind == 3 ? 613 : kind == 4 ? 612 : kind == 5 ? 615 : 6;
      const FMATRIX* bone = GetBoneMatrix(kind == 5 ? 1 : 8);
      if (bone != nullptr) {
        // A copy, so that the scatter does not move the bone. Each axis shifts by up to 25: a
        // random value of 0.5 gives 0, a value of 1 gives +25.
        FMATRIX at = *bone;
        for (int axis = 0; axis < 3; ++axis) at.m[3][axis] += gMtRandom.GetFloat() * 50.0f - 25.0f;
        CEffectBase::Create(3, effect, &at, 8);
      }
      // The recoil runs backward from the facing, which itself stays as it is.
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      if (InAir(*this)) {
        // First of four consecutive parameters: vertical speed, gravity, ground speed and its
        // acceleration.
        const int base = kind == 1 ? 158 : kind == 3 ? 154 : 150;
        SetMotion(24, kind == 1 ? 8 : kind == 3 ? 34 : 7);
        // A hit that directly follows another guarded hit lifts only half as much, 12 becoming 6,
        // so a string of hits raises the player less and less easily.
        const float vy = StatusParam(base) * (mPrevAction == eActGuardHit ? 0.5f : 1.0f);
        SetVelocity(1, vy, StatusParam(base + 1));
        SetSpeed(StatusParam(base + 2), StatusParam(base + 3));
        mActStep = 3;
      } else {
        SetMotion(24, kind == 1 ? 3 : kind == 3 ? 32 : kind == 5 ? 12 : 2);
        ClearVelocity();
        ClearSpeed();
        SetActionAttr(PL_ATTR_PRESS_DOWN);
        mActStep = 1;
      }
      return;
    }
    case 1:
      if (MotionEnded(this)) {
        // With the button still held the guard is taken up again. If it is refused, the code falls
        // through to lowering the guard.
        if (IsHeld(PAD_CIRCLE) && SetActionGuard(kind == 5 ? 1 : 0, 1)) return;
        ClearStateFlag(PL_STATE_GUARDING);
        SetMotion(24, kind == 3 ? 33 : kind == 5 ? 11 : 31);
        mActStep = 2;
        return;
      }
      if (kind == 1) AddMotionTrans(0);
      return;
    case 2:
      if (MotionEnded(this)) SetActionNeutral(10);
      return;
    case 3:
      if (LandingCheck()) return;
      MoveWithGravity(mTargetYaw, 1.0f);
      // The deceleration would otherwise drive the speed below zero and push the player back
      // toward the front.
      if (mGroundSpeed < 0.0f) ClearSpeed();
      if (MotionEnded(this)) {
        SetMotion(24, kind == 3 ? 35 : 6);
        mActStep = 4;
      }
      return;
    default:
      if (LandingCheck()) return;
      MoveWithGravity(mTargetYaw, 1.0f);
      if (MotionEnded(this)) SetActionJump(6, 0, 0.0f, -1.5f);
      return;
  }
}

// ---- Action 21: knock-back ----

void CPlayer::ActKnockBack() {
  switch (mActStep) {
    case 0:
      // Must come first, since the yaw on the next line is read from what it works out.
      SetHitDirection(mpHitStatus);
      mYaw = mHitYaw;
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      if (mGuardKindArg == 1) {
        SetMotion(24, 14);
        // A broken kind 1 guard leaves ActGuard before its own stop signals, so the guard effect
        // has to be ended here.
        gEfcPubStop.Raise(ByPlayer(*this, 31, 113));
        SetActionAttr(PL_ATTR_PRESS_DOWN);
        mActStep = 1;
      } else if (InAir(*this)) {
        SetMotion(24, 9);
        ClearSpeed();
        SetVelocity(1, 0.0f, -1.5f);
        mActStep = 2;
      } else {
        SetMotion(24, 4);
        SetActionAttr(PL_ATTR_PRESS_DOWN);
        mActStep = 1;
      }
      return;
    case 1:
      if (MotionEnded(this)) {
        SetActionNeutral(10);
        return;
      }
      AddMotionTrans(0);
      return;
    default:
      if (LandingCheck()) return;
      AddMotionTrans(0);
      // Gravity holds off until the motion's trigger appears. The flag keeps it on afterward, when
      // the trigger value may have changed.
      if (mTrigger4 != 0) mActionFlag = 1;
      if (mActionFlag != 0) MoveWithGravity(mTargetYaw, 1.0f);
      // Hands over the present vertical speed so that the fall continues without a jerk.
      if (MotionEnded(this)) SetActionJump(8, 5, Velocity().y, -1.5f);
      return;
  }
}

// ---- Actions 22 and 23: the roll and the evasive leap ----

void CPlayer::ActRoll() {
  const int effect = ByPlayer(*this, 28, 109);
  if (mActStep == 0) {
    mActionFlag = 0;
    mActionTimer[0] = 0.0f;
    plact::StyleBonus(this, 322, 27, 32, 31, 28, 79);
    const bool deflected = GetStickState() != 2;
    // Without lock-on held, all rolls take the forward case and turn the player to the stick.
    const int sector = IsLockOnHeld() ? GetStickSector() : 0;
    mActionWork[0] = sector;
    // From the second roll on, each sector has its own follow-up motion.
    const bool second = mRollCount > 1;
    uint8_t number = 0;
    switch (sector) {
      case 1:
        number = second ? 26 : 2;
        mTargetYaw = static_cast<int16_t>(mYaw + 0x4000);
        break;
      case 2:
        number = second ? 25 : 1;
        mTargetYaw = GetStickYaw();
        // A backward roll travels along the stick while the body faces the other way.
        mYaw = static_cast<int16_t>(mTargetYaw - 0x8000);
        break;
      case 3:
        number = second ? 27 : 3;
        mTargetYaw = static_cast<int16_t>(mYaw - 0x4000);
        break;
      default:
        // Motion 17 links a second roll directly to motion 0; other repeats use 24.
        number = !second ? 0 : mRollCount == 2 && mMainMotionId == Motion(23, 0) ? 17 : 24;
        if (deflected) {
          const int16_t stickYaw = GetStickYaw();
          // A stick within 20 degrees (3640) of the lock-on direction is pulled onto it, so the
          // roll goes straight at the target.
          const bool toLock =
              mLockFlag != 0 && std::abs(static_cast<int>(static_cast<int16_t>(mLockYaw - stickYaw))) <= 3640;
          mYaw = mTargetYaw = toLock ? mLockYaw : stickYaw;
        } else {
          mTargetYaw = mYaw;
        }
        break;
    }
    SetMotion(23, number, -1.0f, 255, 2, 3);
    mActStep = 1;
    mPrevAttackId = mAttackId;
    mAttackId = 0;
    EfcCreate(effect, GetBoneMatrix(1), this);
    return;
  }
  // The end is tested before the movement, and the stop signal ends the effect made in step 0.
  if (MotionEnded(this)) {
    SetActionNeutral(10);
    gEfcPubStop.Raise(effect);
    return;
  }
  // Triggers 1 and 2 open and close the stretch of the motion in which a drop ahead turns the roll
  // into attack 9.
  if (mTrigger4 == 1) mActionFlag = 1;
  if (mTrigger4 == 2) mActionFlag = 0;
  MoveOnFloorByMotion(mTargetYaw, 1.0f);
  if (GetCharType() == 0 && mActionFlag != 0 && CheckDropAhead(mTargetYaw, false)) {
    mYaw = mTargetYaw;
    mPrevAttackId = mAttackId;
    mAttackId = 9;
    SetActionAttack(eActAttack, -1, -1);
  }
}

void CPlayer::ActAirRoll() {
  if (mActStep == 0) {
    plact::StyleBonus(this, 323, 27, 32, 31, 29, 80);
    SetMotion(23, 11, -1.0f, 255, 0, 3);
    // The stick goes first, then the locked target if lock-on is held; otherwise the present yaw
    // stays.
    if (GetStickState() != 2) {
      mYaw = GetStickYaw();
    } else if (IsLockOnHeld() && mLockFlag != 0) {
      mYaw = mLockYaw;
    }
    mTargetYaw = mYaw;
    mPrevAttackId = mAttackId;
    mAttackId = 0;
    Velocity().y = 0.0f;
    ClampAirShotCount(0);
    EfcCreate(ByPlayer(*this, 46, 110), GetBoneMatrix(1), this);
    mActStep = 1;
    return;
  }
  UpdateMotion();
  if (LandingCheck()) return;
  // Until this trigger the motion itself moves the player. From then on gravity and deceleration
  // take over, and the flag lets them be set just once.
  if (mTrigger4 == 1 && mActionFlag == 0) {
    mActionFlag = 1;
    Accel().y = StatusParam(162);
    mGroundAccel = StatusParam(163);
  }
  if (mActionFlag == 0) {
    MoveWithGravityByMotion(mTargetYaw, 1.0f);
    return;
  }
  MoveWithGravity(mTargetYaw, 1.0f);
  if (mGroundSpeed < 1.0f) ClearSpeed();
  UpdateGlide();
}

// ---- Action 30: notify reaction ----

void CPlayer::ActNotify() {
  if (mActStep == 0) {
    mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
    if (InAir(*this)) {
      SetVelocity(1, StatusParam(126), StatusParam(127));
      Velocity().x = Velocity().z = 0.0f;
      SetSpeed(StatusParam(128), StatusParam(129));
      SetMotion(0, 42, 7.0f);
      SetAirActionCount(0);
      mActStep = 2;
    } else {
      // Fallback motion (1, 16), kept when no weapon or form below matches or an assertion fails.
      uint8_t bank = 1;
      uint8_t number = 16;
      if (GetCharType() <= 2) {
        const int id = mWeaponIdInHand;
        if (id >= 0 && id <= 4) {
          // Melee weapons 0 to 4 have their motions in banks 3 to 7, each with its reaction as
          // number 1.
          bank = static_cast<uint8_t>(3 + id);
          number = 1;
        }
      } else if (mCostumeSpecial != 0 && mTransformedFlag != 0) {
        if (KernelAssert(mWeaponForm == 0 || mWeaponForm == 1, "false", SOURCE, 4222)) {
          bank = static_cast<uint8_t>(mWeaponForm == 0 ? 7 : 8);
          number = 1;
        }
      } else {
        if (mCurForm == 0 && mFormKind != 0) mBlendAllowed = 0;
        if (KernelAssert(mWeaponForm >= 0 && mWeaponForm <= 2, "false", SOURCE, 4241)) {
          bank = static_cast<uint8_t>(3 + mWeaponForm);
          number = 1;
        }
      }
      SetMotion(bank, number);
      Velocity().y = 0.0f;
      mActStep = 1;
    }
    if (GetCharType() == 3) mActionWork[1] = mWeaponForm;
    ClearStateFlag(PL_STATE_CHAINED);
    return;
  }
  if (mActStep == 1) {
    if (MotionEnded(this)) {
      SetActionNeutral(9);
      return;
    }
    MoveOnFloorByMotion(mTargetYaw, 1.0f);
    return;
  }
  if (LandingCheck()) return;
  MoveWithGravity(mTargetYaw, 1.0f);
  MoveAirByStick();
  UpdateGuardHold();
  // Stops the backward drift as soon as the deceleration has used it up.
  if (mGroundSpeed < 0.0f) ClearSpeed();
  if (MotionEnded(this)) SetActionJump(8, 5, 0.0f, -1.5f);
}

// ---- Actions 41 to 43: launch, wall change, getting up ----

void CPlayer::ActLaunch() {
  if (mActStep == 0) {
    SetMotion(0, 18);
    mTargetYaw = GetStickYaw();
    ClearSpeed();
    SetVelocity(1, StatusParam(87), StatusParam(88));
    Velocity().x = Velocity().z = 0.0f;
    SetAirActionCount(11);
    mAirKind = 11;
    mJumpType = 4;
    if (GetCharType() == 0) {
      CEffectBase* glow = plact::BoneEffect(this, 131, 1, 0x20, false);
      if (glow != nullptr) {
        glow->mOverrideMode = 2;
        glow->mOverrideColour[0] = 143;
        glow->mOverrideColour[1] = 112;
        glow->mOverrideColour[2] = 48;
      }
    }
    gMseGrm.PlaySe3d(8, 59, mPos, 0, 0, 0);
    mActStep = 1;
    return;
  }
  if (LandingCheck()) return;
  UpdateMotion();
  MoveAirByStick();
  MoveWithGravity(mTargetYaw, 1.0f);
  const float gravity = Accel().y;
  // Speed over gravity is the number of frames to the top: 45 at -1.5 gives 30 and still waits,
  // 43.5 gives 29 and starts the 30-frame blend. The zero test protects the division, and the flag
  // makes it happen once.
  if (mActionFlag == 0 && gravity != 0.0f && std::fabs(Velocity().y / gravity) < 30.0f) {
    mActionFlag = 1;
    SetMotion(0, 38, -1.0f, 255, 0, 30);
  }
}

void CPlayer::ActWallChange() {
  if (mActStep == 0) {
    plact::BoneEffect(this, 949, 1, 0x20, false);
    gMseGrm.PlaySe3d(8, 150, mPos, 0, 0, 0);
    mActionTimer[0] = 15.0f;
    mActStep = 1;
    return;
  }
  // Two waits share this timer: 15 frames before the tilt changes, then 8 more before standing.
  // The first call returns without counting.
  if (!RunDown(&mActionTimer[0], TimeRate())) return;
  if (mActStep == 1) {
    // Kind 2 tilts by pitch, kind 1 by roll, and any other kind sets both back to 0.
    mWallPitch = mWallKind == 2 ? 90.0f : 0.0f;
    mWallRoll = mWallKind == 1 ? 90.0f : 0.0f;
    mActionTimer[0] = 8.0f;
    mActStep = 2;
    return;
  }
  SetActionNeutral(0);
}

void CPlayer::ActRecover() {
  switch (mActStep) {
    // Goes straight to step 2. Steps 1, 3 and 4 form the second way of getting up, and nothing in
    // this method leads from 0 to 1, so whoever starts that way must set the step.
    case 0:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      SetMotion(0, 19);
      mActStep = 2;
      return;
    case 1:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      // Kept for the blend into standing when the motion ends in the last step.
      mNeutralBlend = mDeathKind == 1 ? 10 : 6;
      SetMotion(1, mDeathKind == 1 ? 9 : 7);
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      mActStep = 3;
      return;
    case 2:
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
    case 3:
      plact::BoneEffect(this, 883, 0, 0x20, true);
      plact::BoneEffect(this, 904, 1, 0x20, true);
      gMseGrm.PlaySe3d(0, 82, mPos, 0, 0, 0);
      // The effects and the sound belong to one frame. The fall-through lets the movement start in
      // that same frame.
      mActStep = 4;
      [[fallthrough]];
    default:
      MoveOnFloorByMotion(mTargetYaw, 1.0f);
      if (MotionEnded(this)) SetActionNeutral(mNeutralBlend);
      return;
  }
}

// ---- Actions 45 to 47: death, being seized, appearing ----

void CPlayer::ActDeath() {
  constexpr float kNearFloor = 10.0f;
  // Step 0 lasts until the player is near the floor or in a start kind, so everything above that
  // test can run on several calls.
  if (mActStep == 0) {
    EndTimeControl(1);
    SetDrawMode(1);
    EndSplit(1);
    if (mMode != 1) {
      mTransformedFlag = 0;
      SetFormRequest(0);
      TransformEffect(2);
      ReapplyActionMotion(false);
    }
    // Refreshes mFloorHeight, which the height test below depends on.
    CheckFloorHeight();
    if (mStartKind != 0) {
      if (mDeathKind == 0) {
        SetMotion(1, 30, 81.0f);
      } else {
        SetMotion(1, 31, 104.0f);
      }
      StopPadVibe();
      // A start kind skips the fall: the motion begins late and step 2, which does nothing more,
      // is reached at once.
      mActStep = 2;
    } else if (mPrevAction == eActDeath || mPos.y - mFloorHeight <= kNearFloor) {
      ClearVelocity();
      SetMotion(1, 11);
      mActStep = 1;
    } else {
      return;  // still falling: the damage part asks again
    }
    mActionTimer[0] = 600.0f;
    // The defence volumes tell probes that they belong to a dead player.
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      CCollision* volume = mCollision.GetVolume(slot);
      // Other volumes and empty slots are passed over.
      if (volume != nullptr && volume->mpEntry != nullptr && (volume->mpEntry[0] & COLLISION_ENTRY_DEFENCE)) {
        volume->mAttribute = 12;
      }
    }
    return;
  }
  if (mActStep != 1) return;
  CheckFloorHeight();
  // Sinks by 10 a call and stops at the floor: 25 above it becomes 15, 5, then 0.
  mPos.y = std::max(mPos.y - 10.0f, mFloorHeight);
  const bool ended = MotionEnded(this);
  const bool onFloor = mPos.y <= mFloorHeight;
  const bool timeUp = RunDown(&mActionTimer[0], TimeRate());
  // Normally both the motion and the fall must be finished. The 600-frame timer ends the wait even
  // when one of them is not.
  if ((!ended || !onFloor) && !timeUp) {
    AddMotionTrans(0);
    return;
  }
  mActStep = 2;
  StopPadVibe();
}

void CPlayer::ActCaught() {
  // Skipped on the first call and while the catch has just changed, so a release value is judged
  // only once the hold is under way.
  if (mCatchChanged == 0 && mActStep != 0) {
    // Kind 0 ends when the release kind is 0; the other kinds end on any value but 1.
    const bool ends = mCatchKind == 0 ? mReleaseKind == 0 : mReleaseKind != 1;
    if (ends) {
      EndCaught(false);
      return;
    }
  }
  mActStep = 1;
  if (mHoldState != mPrevHoldState) {
    // Taken over even when there is no catch data, so the change is handled once. The hold state
    // doubles as the motion number in bank 32.
    mPrevHoldState = mHoldState;
    if (mCaughtValue != nullptr) {
      if (mCatchKind == 0 && mHoldState == 1) {
        SetMotion(32, 1, -1.0f, 255, 2, 8);
      } else {
        SetMotion(32, mHoldState);
      }
    }
    return;
  }
  switch (mCatchKind) {
    case 0:
      if (mReleaseKind == 1 || mReleaseKind == 3) {
        SetActionNeutral(10);
      } else if (mReleaseKind == 2) {
        SetActionJump(4, 10, 0.0f, -1.5f);
      } else {
        UpdateMotion();
      }
      return;
    case 1:
      // Kind 1 can be carried off the floor, so the ground or air flags are set afresh on each
      // call.
      if (CheckGround(-20.0f)) {
        SetGroundFlags(this);
      } else {
        SetAirFlags(this);
      }
      UpdateMotion();
      return;
    case 2:
      if (mReleaseKind != 1) return;
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      // The flag counts the stages of the release: 0 sets up, 1 plays the thrown motion, 2 plays
      // the getting up, after which the player stands.
      if (mActionFlag == 0) {
        mTargetYaw = static_cast<int16_t>(mYaw - 0x7FFF);
        SetGroundFlags(this);
        mActionFlag = 1;
      }
      AddMotionTrans(0);
      if (!MotionEnded(this)) return;
      if (mActionFlag == 1) {
        EndCaught(true);
        SetMotion(1, 9);
        mActionFlag = 2;
      } else {
        SetActionNeutral(10);
      }
      return;
    default:
      UpdateMotion();
      return;
  }
}

void CPlayer::ActAppear() {
  // Step 101 is an entry point that has to be set from outside; step 0 merely plays the motion in
  // place. The hop starts at 5 upward with gravity -0.8, so it peaks after about 6 frames and then
  // runs until LandingCheck ends it.
  if (mActStep == 101) {
    SetMotion(0, 5, -1.0f, 255, 0, 10);
    SetSpeed(15.0f, 0.0f);
    SetVelocity(1, 5.0f, -0.8f);
    Velocity().x = Velocity().z = 0.0f;
    mTargetYaw = mYaw;
    mActStep = 102;
    return;
  }
  if (mActStep == 0) {
    UpdateMotion();
    return;
  }
  if (LandingCheck()) return;
  UpdateMotion();
  MoveWithGravity(mYaw, 1.0f);
}
