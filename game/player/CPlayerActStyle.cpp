// The evasive and style moves: the dash, time control and the split, the vanishing moves, the
// wall moves, the enemy step and the ride.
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

// Runs the evasive and style moves as per-frame state machines in which mActStep picks the phase.
// Step 0 sets up motion, yaw and timers, later steps wait on a motion or timer while moving the
// player, and a move ends by going to neutral, an airborne action or a landing. SetAction clears
// mActStep, mActionFlag, mActionScratch and mActionWork, so a starter has to fill in its
// parameters after that call. The timers in mActionTimer are not cleared there, and each step that
// reads one relies on an earlier step having set it.
constexpr const char* SOURCE = "game/CPlayerMove";
constexpr float kRideHover = 30.0f;
constexpr float kFallMin = -70.0f;

}  // namespace

// ---- Action 24: dash ----

namespace {

// The travel of the vanishing moves toward a point: along the target yaw, stopping within the
// given distance of it.
void Travel(CPlayer* player, const FVECTOR& target, bool toTarget, float stopWithin) {
  // Only the horizontal distance counts, so a target straight overhead stops the ground speed too.
  // MoveWithGravity still runs afterwards, which lets the climb or fall finish. The yaw is not
  // re-aimed here.
  if (toTarget) {
    const float dx = target.x - player->mPos.x;
    const float dz = target.z - player->mPos.z;
    if (std::sqrt(dx * dx + dz * dz) <= stopWithin) player->mGroundSpeed = 0.0f;
  }
  player->MoveWithGravity(player->mTargetYaw, 1.0f);
}

}  // namespace

// Step 0 winds up, step 1 waits and works out the speeds, step 2 travels until the timer runs out
// and the last step turns into a jump. Draw mode 0 lasts from the end of step 1 to that last step,
// so a new way out of step 2 has to restore mode 1 as well.
void CPlayer::ActDash() {
  switch (mActStep) {
    case 0: {
      // The style row that starts the dash records whether it began on the ground: that dash
      // winds up to its motion's end and gives the air moves back for the jump it ends in.
      mActionFlag = mActionScratch[0];
      if (mActionFlag != 0) {
        SetMotion(23, 15);
        SetAirActionCount(1);
      } else {
        SetMotion(23, 16);
      }
      // The lock is latched for the whole dash, so losing it midway does not change the kind of
      // travel. The position mLockOnPos is still read afresh in steps 1 and 2.
      mActionWork[0] = mLockFlag;
      mTargetYaw = mLockFlag != 0 ? CalcYawToPos(&mLockOnPos) : mYaw;
      const int costume = mCostume;
      // A costume above 7 only loses the wind-up effect; the dash itself goes on.
      if (KernelAssert(costume <= 7, "false", SOURCE, 3527)) {
        const bool plain = mTransformedFlag == 0;
        int effect = 618;
        if (costume == 1) effect = plain ? 619 : 618;
        if (costume == 5 || costume == 7) effect = plain ? 143 : 533;
        plact::BoneEffect(this, effect, 1, 8, true);
      }
      ClampAirShotCount(0);
      mActStep = 1;
      return;
    }
    case 1: {
      const bool ended = MotionEnded(this);
      // A dash begun on the ground waits for the motion's end, while one begun in the air leaves
      // at frame 8 or at the end, whichever comes first.
      if (!(mActionFlag != 0 ? ended : GetMotionFrame(1) >= 8.0f || ended)) return;
      SetDrawMode(0);
      // The lower bound of 1 protects the two divisions by time below.
      const float time = std::max(StatusParam(164), 1.0f);
      mActionTimer[0] = time;
      SetAirFlags(this);
      float distance = 1.0f;
      float height = 0.0f;
      if (mActionWork[0] != 0) {
        // The reach is the gap to the target less the stopping distance, capped. With a gap of
        // 500, a stopping distance of 100 and a cap of 300 it is min(400, 300) = 300, or a speed
        // of 30 over a time of 10. A target already inside the stopping distance gives a negative
        // value, which Travel's distance check turns into speed 0.
        distance = std::min(DistanceTo(&mLockOnPos) - StatusParam(166), StatusParam(165));
        const float limit = StatusParam(167);
        height = std::clamp(mLockOnPos.y - mPos.y, -limit, limit);
      }
      SetSpeed(distance / time, 0.0f);
      // Zero gravity spreads the height evenly over the travel time.
      SetVelocity(1, height / time, 0.0f);
      mActStep = 2;
      return;
    }
    case 2: {
      Travel(this, mLockOnPos, mActionWork[0] != 0, StatusParam(166));
      if (!RunDown(&mActionTimer[0], TimeRate())) return;
      const int foreBack = GetStickForeBack();
      SetMotion(0, foreBack == 0 ? 5 : foreBack == 2 ? 9 : 4, 30.0f);
      mActStep = 3;
      return;
    }
    default:
      SetDrawMode(1);
      // Has to be set before SetActionJump, because jump type 7 halves the ground speed it finds:
      // a value of 20 leaves 10. That type also turns the player to mTargetYaw.
      mGroundSpeed = StatusParam(168);
      SetActionJump(7, 0, StatusParam(169), StatusParam(170));
      return;
  }
}

// ---- Actions 25 and 26: time control and split starts ----

void CPlayer::ActTimeControl() {
  // The set-up does not return, so the motion already advances on the first frame.
  if (mActStep == 0) {
    if (InAir(*this)) {
      SetMotion(25, 1, -1.0f, 255, 0, 5);
    } else {
      SetMotion(25, 0, -1.0f, 255, 0, 5);
      SetActionAttr(PL_ATTR_PRESS_DOWN);
    }
    mActStep = 1;
  }
  const bool ended = MotionEnded(this);
  AddMotionTrans(0);
  // A motion trigger spawns the effect on bone 9, and any motion other than the ground one adds a
  // second on bone 13.
  if (mTrigger4 != 0) {
    plact::BoneEffect(this, 667, 9, 0x20, true);
    if (mMainMotionId != Motion(25, 0)) plact::BoneEffect(this, 667, 13, 0x20, true);
  }
  if (!ended) return;
  // Ground or air is asked again here rather than remembered from the start. Jump type 8 leaves
  // the air-move counters as they are, so using this move in the air does not hand back spent
  // moves.
  if (InAir(*this)) {
    SetActionJump(8, 5, 0.0f, -1.5f);
  } else {
    SetActionNeutral(5);
  }
}

void CPlayer::ActSplit() {
  // The split player never performs the move: it leaves for a fall or for neutral on its first
  // frame. For the other player a ground start uses step 1, and an air start falls in step 2 and
  // lands in step 3.
  if (IsSplitPlayer()) {
    if (InAir(*this)) {
      SetActionJump(6, 0, 0.0f, -1.5f);
    } else {
      SetActionNeutral(5);
    }
    return;
  }
  switch (mActStep) {
    case 0:
      if (InAir(*this)) {
        SetMotion(26, 2, -1.0f, 255, 0, 5);
        ClearSpeed();
        SetVelocity(1, -1.0f, 0.0f);
        mActStep = 2;
      } else {
        SetMotion(26, 1, -1.0f, 255, 0, 3);
        mActStep = 1;
      }
      // A linked split player is put on the same spot before it is seen moving on its own.
      if (CPlayer* split = mSplitPlayer.GetLinked()) split->mPos = mPos;
      plact::BoneEffect(this, 682, 1, 0x20, false);
      return;
    case 1:
      AddMotionTrans(0);
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
    case 2:
      UpdateMotion();
      MoveWithGravity(mYaw, 1.0f);
      // The fall starts at a steady -1 without gravity; the motion's trigger 1 is what lets
      // gravity in.
      if (mTrigger4 == 1) Accel().y = -1.5f;
      if (CheckGround(Velocity().y)) {
        SetMotion(26, 1, 32.0f);
        SetGroundFlags(this);
        mActStep = 3;
      }
      return;
    default:
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
  }
}

// ---- Actions 27 to 29: the vanishing moves ----

void CPlayer::ActVanish() {
  // Valid from step 1 on, since step 0 is what fills mActionWork[0]. Step 0 therefore tests
  // mActionWork[0] directly instead of this value.
  const bool toTarget = mAction == eActVanishTarget && mActionWork[0] != 0;
  switch (mActStep) {
    case 0: {
      float duration = 0.0f;
      float distance = 0.0f;
      float height = 0.0f;
      if (mAction == eActVanishTarget) {
        // Only a locked enemy is a target. With any other lock, or none, the distance stays 1, the
        // height 0 and the yaw unchanged.
        const bool enemy = mLockFlag != 0 && mpLockActor != nullptr && mpLockActor->mKind == ACTOR_KIND_ENEMY;
        mActionWork[0] = enemy ? 1 : 0;
        duration = StatusParam(192);
        distance = 1.0f;
        if (enemy) {
          distance = std::min(DistanceTo(&mLockOnPos) - StatusParam(194), StatusParam(193));
          const float limit = StatusParam(195);
          // The offset is added before the clamp, so it cannot push the climb past the limit: 280
          // up plus an offset of 50 under a limit of 300 gives 300.
          height = std::clamp(mLockOnPos.y - mPos.y + StatusParam(196), -limit, limit);
          mTargetYaw = CalcYawToPos(&mLockOnPos);
        }
      } else {
        // Each of these two moves owns three consecutive parameters, in the order duration,
        // distance, height.
        const int base = mAction == eActVanishUp ? 197 : 200;
        duration = StatusParam(base);
        distance = StatusParam(base + 1);
        height = StatusParam(base + 2);
      }
      // Used as a record, not a point: x is the distance, y the height, z the duration and w the
      // starting vertical speed, filled in by step 1. The duration is kept at 1 or more because
      // step 1 divides by it.
      mVanishStart = FVECTOR{distance, height, std::max(duration, 1.0f), 0.0f};
      if (mTransformedFlag != 0 && mCostumeSpecial != 0) {
        mVanishKind = 1;
        plact::BoneEffect(this, 980, 1, 0x20, true);
      } else {
        mVanishKind = 2;
        // The long-reach kind needs a target more than 300 away and at most 200 higher. It skips
        // the starting effect and gets one near its arrival instead.
        const bool far = mActionWork[0] != 0 && DistanceTo(&mLockOnPos) > 300.0f && mLockOnPos.y - mPos.y <= 200.0f;
        if (mAction == eActVanishTarget && far) {
          mVanishKind = 3;
        } else {
          EfcCreate(173, GetBoneMatrix(1), this);
        }
      }
      SetMotion(6, (mActionAttr & PL_ATTR_PRESS_DOWN) ? 0 : 1, -1.0f, 255, 0, 5);
      mActStep = 1;
      return;
    }
    case 1: {
      if (!MotionEnded(this)) return;
      SetDrawMode(0);
      SetAirFlags(this);
      const float duration = mVanishStart.z;
      SetSpeed(mVanishStart.x / duration, 0.0f);
      SetVelocity(1, mVanishStart.y / duration, 0.0f);
      // Kept because step 2 may cut the vertical speed and later needs the original to restore
      // from.
      mVanishStart.w = Velocity().y;
      mActionTimer[0] = duration;
      mActStep = 2;
      return;
    }
    case 2: {
      // Pushed back against the vertical travel by more than 10: the step is undone and the climb or
      // fall slows; well clear of the floor again, it takes 0.6 of its start.
      const float pushed = mCollision.mCorrection[0].m[3][1];
      // A climb of 30 pushed back by 12 drops to 3, and one of 200 would give 20 but is held to
      // 10. Once mActionFlag is set, the restored speed is taken from the saved start, so the 0.6
      // does not compound from frame to frame: a start of 30 gives 18 each time.
      const float vy = Velocity().y;
      if ((vy > 0.0f && pushed < -10.0f) || (vy < 0.0f && pushed > 10.0f)) {
        mPos = mPrevPos;
        Velocity().y = std::clamp(vy * 0.1f, -10.0f, 10.0f);
        mActionFlag = 1;
      } else if (mActionFlag != 0 && mPos.y - mFloorHeight > 200.0f) {
        Velocity().y = mVanishStart.w * 0.6f;
      }
      Travel(this, mLockOnPos, toTarget, StatusParam(166));
      // Comparing the timer before and after the countdown makes the arrival effect fire once, on
      // the frame that crosses 10. A travel time of 10 or less never crosses it and shows none.
      const float before = mActionTimer[0];
      const bool done = RunDown(&mActionTimer[0], TimeRate());
      // The long-reach vanish shows its arrival shortly before it.
      if (mVanishKind == 3 && before > 10.0f && mActionTimer[0] <= 10.0f) EfcCreate(133, GetBoneMatrix(1), this);
      if (!done) return;
      SetDrawMode(1);
      if (CheckGround(Velocity().y)) {
        SetMotion(0, 52);
        SetGroundFlags(this);
        mActStep = 3;
        return;
      }
      static constexpr int kAirParams[3] = {204, 206, 208};
      // Indexing by action needs the three vanish actions to stay consecutive, with
      // eActVanishTarget first. Each entry names a pair of parameters, vertical speed and gravity.
      const int params = kAirParams[mAction - eActVanishTarget];
      // The upward move replaces its travel speed here, the others carry theirs on; SetActionJump
      // then halves either.
      if (mAction == eActVanishUp) mGroundSpeed = StatusParam(168);
      SetActionJump(7, 0, StatusParam(params), StatusParam(params + 1));
      return;
    }
    default:
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
  }
}

// ---- Actions 31 and 32: the wall run and the wall kick ----

namespace {

// Jumping off a wall: jump type 0, air kind 10 with its jump row, the jump attributes, the wall
// hit effect at the saved hit.
void WallJumpOff(CPlayer* player) {
  // Type and air kind have to be in place before LoadJumpParams, which picks its values by them.
  // Air-action kind 7 gives no air moves back, so wall jumps do not refill them.
  player->mJumpType = 0;
  player->mAirKind = 10;
  player->LoadJumpParams();
  player->SetActionAttr(0x408);
  player->SetAirActionCount(7);
  EfcSurfaceHit(player, &player->mSavedFloorPoly);
}

// The airborne frame after a wall move: landing, else motion, gravity and the glide check.
void WallAirborne(CPlayer* player) {
  // A true result means the landing has already taken over, so nothing else may move the player
  // this frame.
  if (player->LandingCheck()) return;
  player->UpdateMotion();
  player->MoveWithGravity(player->mTargetYaw, 1.0f);
  player->UpdateGlide();
}

}  // namespace

// Kind 2 goes through steps 1, 2 and 3, the other kinds through 4, 5 and 6; steps 3 and 6 share
// the airborne default.
void CPlayer::ActWallRun() {
  switch (mActStep) {
    case 0: {
      plact::StyleBonus(this, 331, 23, 26, 25, 24, 78);
      const int kind = mWallRunKind;
      if (kind == 2) {
        SetMotion(23, 5, -1.0f, 255, 2, 5);
        mActionTimer[0] = 20.0f;
        mActStep = 1;
      } else {
        SetMotion(23, kind == 0 ? 7 : 9, -1.0f, 255, 2, 5);
        mActionTimer[0] = 120.0f;
        mActStep = 4;
      }
      mYaw = mTargetYaw;
      ClearVelocity();
      mGroundSpeed = 10.0f;
      MoveAlongYaw(mYaw);
      SetSpeed(2.0f, 0.0f);
      mAttackCount = 0;
      ClampAirShotCount(0);
      gEfcPubStop.Raise(ByPlayer(*this, 28, 109));
      return;
    }
    case 1:
      // The run lasts while the wall is found and the motion plays. Either one ending turns the
      // target yaw half a circle for the jump, while mYaw keeps the body's facing.
      if (CheckWallClimb() && !MotionEnded(this)) {
        AddMotionTrans(0);
        MoveAlongYaw(mYaw);
        return;
      }
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      mJumpType = 2;
      SetMotion(23, 6);
      mActStep = 2;
      return;
    case 2:
      AddMotionTrans(0);
      if (!MotionEnded(this)) return;
      WallJumpOff(this);
      SetMotion(0, 40, -1.0f, 255, 2, 5);
      mActStep = 3;
      return;
    case 4: {
      const int side = mWallRunKind;
      if (CheckWallClimb() && !MotionEnded(this)) {
        AddMotionTrans(0);
        // The motion's own travel carries the run, and this adds a push a quarter turn to the
        // side. Step 5 sends the jump the opposite way, so the signs there and here have to change
        // together. The cast wraps the sum: 0x6000 + 0x4000 becomes -0x6000.
        MoveAlongYaw(static_cast<int16_t>(mYaw + (side == 0 ? 0x4000 : -0x4000)));
        return;
      }
      SetMotion(23, side == 0 ? 8 : 10);
      mActStep = 5;
      return;
    }
    case 5:
      AddMotionTrans(0);
      UpdateMotion();
      // The jump waits for the motion's trigger 1, not for its end.
      if (mTrigger4 != 1) return;
      mTargetYaw = static_cast<int16_t>(mYaw + (mWallRunKind == 0 ? -0x4000 : 0x4000));
      WallJumpOff(this);
      mActStep = 6;
      return;
    default:
      WallAirborne(this);
      return;
  }
}

void CPlayer::ActWallKick() {
  switch (mActStep) {
    case 0: {
      // Half a turn from the surface normal makes the player face into the wall. A normal along +x
      // has yaw 0x4000, which gives -0x4000.
      const int16_t wallYaw =
          static_cast<int16_t>(Vu0Atan2Angle16(mSavedFloorPoly.normal[0], mSavedFloorPoly.normal[2]) - 0x8000);
      mYaw = mTargetYaw = wallYaw;
      // A neutral stick gives type 4. Otherwise the stick's angle from the wall yaw is rounded to
      // a quarter: 0x3000 + 0x2000 over 0x4000 is 1. An angle of 0xF000 gives 4, and the remainder
      // brings it back to 0, so both sides of straight ahead match.
      mJumpType = GetStickState() == 2 ? 4 : ((static_cast<uint16_t>(GetStickYaw() - mYaw) + 0x2000) / 0x4000) % 4;
      SetMotion(0, 6);
      mAttackCount = 0;
      ClampAirShotCount(0);
      mActStep = 1;
      return;
    }
    case 1: {
      AddMotionTrans(0);
      if (!MotionEnded(this)) return;
      static constexpr int16_t kTurns[4] = {0, 0x5555, static_cast<int16_t>(0xAAAB), static_cast<int16_t>(0x8000)};
      if (mJumpType == 4) {
        SetMotion(0, 38, -1.0f, 255, 2, 3);
      } else {
        mYaw = static_cast<int16_t>(mYaw + kTurns[mJumpType & 3]);
        mTargetYaw = mYaw;
        SetMotion(0, 39, -1.0f, 255, 2, 3);
      }
      // Without cross held, the air kind from before the kick stays in use. The choice has to come
      // before LoadJumpParams.
      if (IsHeld(PAD_CROSS)) mAirKind = 5;
      LoadJumpParams();
      SetActionAttr(0x408);
      EfcSurfaceHit(this, &mSavedFloorPoly);
      mActStep = 2;
      return;
    }
    default:
      plact::AirFrame(this);
      return;
  }
}

// ---- Action 33: enemy step ----

void CPlayer::ActEnemyStep() {
  switch (mActStep) {
    case 0:
      // A neutral stick keeps the facing and gives type 4; otherwise the player turns to the stick
      // at once, and the target yaw follows.
      if (GetStickState() == 2) {
        mJumpType = 4;
      } else {
        mJumpType = 0;
        mYaw = GetStickYaw();
      }
      SetMotion(0, 33);
      mTargetYaw = mYaw;
      mAirKind = 6;
      LoadJumpParams();
      // Stepping on an enemy refills the air moves, and clamp mode 1 zeroes the gun attack count
      // outright, so an air combo can start over.
      SetAirActionCount(4);
      ClampAirShotCount(1);
      mStylishCount.AddHitPoint(333, StatusParam(22), StatusParam(21));
      ChargeDreadfireGauge(StatusParam(77));
      plact::BoneEffect(this, 333, 1, 8, false);
      mActStep = 1;
      return;
    case 1:
      if (!MotionEnded(this)) return;
      SetMotion(0, mJumpType == 4 ? 38 : 39);
      SetActionAttr(PL_ATTR_JUMP);
      // Holding cross until the wind-up ends swaps in another air kind, whose values count only
      // once they are loaded again.
      if (IsHeld(PAD_CROSS)) {
        mAirKind = 7;
        LoadJumpParams();
      }
      mActStep = 2;
      return;
    default:
      if (LandingCheck()) return;
      MoveAirByStick();
      MoveWithGravity(mTargetYaw, 1.0f);
      UpdateGuardHold();
      UpdateMotion();
      UpdateGlide();
      return;
  }
}

// ---- Actions 34 and 35: riding an enemy ----

void CPlayer::ActRide() {
  // Each step breaks to the shared tail below the switch, which settles the height, wears the ride
  // down and decides on the jump-off. Step 0 mounts, step 1 plays the mount, steps 2 and 3 ride,
  // step 4 spins with the gun and the last step turns back to the travel direction.
  const float rate = TimeRate();
  const float frame = FrameTime();
  const int effect = ByPlayer(*this, 29, 111);
  const float speedCap = StatusParam(63);
  const auto moveCapped = [this, speedCap] {
    if (mGroundSpeed > speedCap) SetSpeed(speedCap, 0.0f);
    MoveOnFloor(mTargetYaw);
  };
  // After the delay in mTurnTimer has run out it stays at or below 0, so turning goes on each
  // frame until some step sets the timer again.
  const auto turnToStick = [this, frame] {
    mTurnTimer -= frame;
    if (mTurnTimer > 0.0f) return;
    int16_t remaining = GetStickYawDelta();
    TurnStep(&mYaw, &remaining, plact::Angle16(StatusParam(65)));
    mTargetYaw = mYaw;
  };
  // At a frame time of 1 a whole turn takes 28 frames, since 28 times 12.8571 is 360.
  const int16_t spin = plact::Angle16(-12.8571f * frame);
  switch (mActStep) {
    case 0:
      SetMotion(0, 10);
      Velocity().x = Velocity().z = 0.0f;
      ClearSpeed();
      SetVelocity(1, -1.0f, -0.5f);
      mRideGun = 0;
      CheckFloorHeight();
      mPos.y = mFloorHeight + kRideHover;
      mStylishCount.AddHitPoint(334, StatusParam(20), StatusParam(19));
      ChargeDreadfireGauge(StatusParam(76));
      // A placeholder long enough to outlast the mount; step 1 sets the real duration.
      mRideTimer = 9999.0f;
      EfcCreate(effect, GetBoneMatrix(1), this);
      mActStep = 1;
      break;
    case 1:
      UpdateMotion();
      if (GetMotionFrame(1) <= 30.0f) {
        AddMotionTrans(0);
        break;
      }
      SetMotion(0, 11);
      mRideTimer = StatusParam(66);
      mTurnTimer = StatusParam(64);
      mTargetYaw = mYaw;
      SetSpeed(StatusParam(61), StatusParam(62));
      gEfcPubStop.Raise(effect);
      CPl000Shl05::Create(this, &mPos, 0, 0);
      mActStep = 2;
      break;
    case 2:
    case 3:
      if (UpdateMotion() == MOTION_STATE_END || mFormChanged != 0) SetMotion(0, 11, 186.0f);
      turnToStick();
      if (mActStep == 2) {
        AddMotionTrans(0);
        // The gun and the timed jump-off become available only with step 3.
        if (GetMotionFrame(0) >= 120.0f) mActStep = 3;
      } else if (mRideGun == 0 && mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)] == 5 &&
                 GetWeaponState(5) == 0 && IsHeld(PAD_SQUARE) && SelectWeapon(5, true)) {
        SetMotion(8, 55);
        mTurnTimer = StatusParam(67);
        mRideGun = 1;
        mActStep = 4;
      }
      moveCapped();
      break;
    case 4:
      // Only the body spins; travel goes on along mTargetYaw. mTurnTimer serves as the length of
      // the spin here.
      mYaw = static_cast<int16_t>(mYaw + spin);
      if (mTrigger4 != 0) {
        if (CPlTavre* tavre = dynamic_cast<CPlTavre*>(this)) tavre->FireGun(mTrigger4, 6, 0, 0);
      }
      if (UpdateMotion() == MOTION_STATE_END) SetMotion(8, 55);
      mTurnTimer -= frame;
      if (mTurnTimer <= 0.0f) {
        SetMotion(0, 11, -1.0f, 255, 2, 5);
        mActStep = 5;
      } else {
        moveCapped();
      }
      break;
    default:
      UpdateMotion();
      // The spin goes on until the body is within 2731 units, about 15 degrees, of the travel yaw.
      // The cast takes the short way round: 0x7F00 against -0x7F00 differs by 512, not 65024.
      if (std::abs(static_cast<int>(static_cast<int16_t>(mTargetYaw - mYaw))) <= 2731) {
        mActStep = 3;
      } else {
        mYaw = static_cast<int16_t>(mYaw + spin);
      }
      MoveOnFloor(mTargetYaw);
      break;
  }

  mPos.y += Velocity().y * frame;
  Velocity().y = std::max(Velocity().y + Accel().y, kFallMin);
  // Losing the floor ends the ride in neutral without the jump-off.
  if (!CheckFloorHeight()) {
    SetActionNeutral(0);
    return;
  }
  // Gravity pulls throughout the ride, and this clamp is what holds the player at hover height.
  // Over a drop the player sinks instead of snapping down.
  if (mActStep >= 1) mPos.y = std::max(mPos.y, mFloorHeight + kRideHover);
  if (mActStep == 3 || mActStep == 4) {
    // Scraping along something: the ride wears out faster.
    const float* pushed = mCollision.mCorrection[0].m[3];
    // At a rate of 1 the timer loses 4 a frame instead of 1.
    if (std::sqrt(pushed[0] * pushed[0] + pushed[2] * pushed[2]) > speedCap / 2.0f) mRideTimer -= 3.0f;
  }
  mRideTimer -= rate;
  // An expired timer waits for step 3, so it does not cut off a gun spin. Cross, a vanished enemy
  // or a lost grab end the ride from step 2 on.
  bool jumpOff = mActStep == 3 && mRideTimer <= 0.0f;
  if (mActStep >= 2) {
    jumpOff = jumpOff || IsPressed(PAD_CROSS);
    IActor* enemy = mRideEnemy.Get();
    jumpOff = jumpOff || enemy == nullptr || !enemy->IsGrabbed(2);
  }
  if (!jumpOff) return;
  mPos.x -= Vu0SinAngle16(mTargetYaw) * 50.0f;
  mPos.z -= Vu0CosAngle16(mTargetYaw) * 50.0f;
  mPos.y += 30.0f;
  // ActRideJump takes its backward direction from mYaw, which a gun spin may have left pointing
  // anywhere.
  mYaw = mTargetYaw;
  SetAction(eActRideJump);
  // SetAction has reset mActStep to 0, so this call performs the jump's set-up in the same frame.
  ActRideJump();
  CPl000Shl05::Create(this, &mPos, 1, 0);
  gEfcPubStop.Raise(effect);
}

// The player flies backwards: the target yaw is half a turn from the facing, which stays.
// Air-action kind 0 also clears the attack counts and refills the air moves.
void CPlayer::ActRideJump() {
  if (mActStep == 0) {
    mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
    mAirKind = 1;
    mJumpType = 2;
    // The jump-off values: the ground speed, its acceleration, vy and gravity of jump type 2.
    LoadJumpParams();
    Velocity().x = Velocity().z = 0.0f;
    SetAirActionCount(0);
    SetMotion(0, 9, 7.0f);
    mActStep = 1;
    return;
  }
  if (LandingCheck()) return;
  MoveWithGravity(mTargetYaw, 1.0f);
  UpdateMotion();
}
