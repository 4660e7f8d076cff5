// The guard and its reactions, the evasive and style moves, the reaction to notifications, the
// wall moves, the enemy step, the ride, the launch, getting up, death, being seized and appearing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/CEfc.h"
#include "game/CEfcPubRequest.h"
#include "game/CPl000Shl.h"
#include "game/CPlTavre.h"
#include "game/CPlayer.h"
#include "game/CPlayerAct.h"
#include "game/Efc.h"
#include "high/CEffectBase.h"
#include "high/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

using plact::Landed;
using plact::Motion;
using plact::RunDown;

namespace {

constexpr const char* SOURCE = "game/CPlayerMove";
// Height above the floor, in world units, at which ActRide places the player and below which it
// does not let the player sink.
constexpr float kRideHover = 30.0f;
// Floor for the vertical velocity in ActRide, so a long drop while riding levels off at 70 down
// instead of speeding up without end.
constexpr float kFallMin = -70.0f;

bool InAir(const CPlayer& player) { return (player.GetStateFlags() & PL_STATE_AIR) != 0; }

// The test runs UpdateMotion itself, so it should be reached once per frame on a path. Placed
// behind a short-circuit, it leaves the motion where it was whenever the first condition fails.
bool MotionEnded(CPlayer* player) { return player->UpdateMotion() == MOTION_STATE_END; }

// Ground and air exclude each other, so this helper and the next clear the opposite flag along
// with setting their own. Setting one alone would leave InAir answering for the wrong state.
void SetGroundFlags(CPlayer* player) {
  player->ClearStateFlag(PL_STATE_AIR);
  player->SetStateFlag(PL_STATE_GROUND);
}

void SetAirFlags(CPlayer* player) {
  player->ClearStateFlag(PL_STATE_GROUND);
  player->SetStateFlag(PL_STATE_AIR);
}

// The numbered player effect of the main player or its split double.
int ByPlayer(const CPlayer& player, int main, int split) { return player.IsSplitPlayer() ? split : main; }

}  // namespace

// ---- Action 19: guard ----

void CPlayer::ActGuard() {
  // The same number creates the effect and later stops it through gEfcPubStop. The double has a
  // number of its own, so stopping one figure's effect leaves the other's running.
  const int stop = ByPlayer(*this, 31, 113);
  // Renews the holding motion for the held guard (kind 0) or the timed guard, without playing the
  // opening part again.
  const auto restart = [this] {
    if (mGuardKindArg == 0) {
      SetMotion(24, 30);
    } else {
      SetMotion(24, 10, 20.0f, 255, 0, 5);
    }
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      ClearStateFlag(PL_STATE_CHAINED);
      // Two guards share this action. Kind 0 lasts as long as circle is held and uses steps 1 and
      // 2; the other kind runs on a timer and uses steps 3 and 4. A nonzero start kind skips the
      // opening motion.
      if (mGuardKindArg == 0) {
        SetMotion(24, mGuardStartKind != 0 ? 30 : 0);
        mActStep = 1;
      } else {
        if (mGuardStartKind != 0) {
          SetMotion(24, 10, 20.0f, 255, 0, 5);
          // With the timer already at zero, a resumed timed guard has no minimum length and lasts
          // while circle and the charge limit allow. mGuardCharge is not reset in this branch,
          // unlike in the fresh start below.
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
        // The guarding flag goes at the release, before the closing motion, so that motion no
        // longer counts as guarding.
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
      // mStyleState turns to 1 once the guard has lasted the time in parameter 182. A resumed
      // guard has it set from the start.
      if (mGuardCharge >= StatusParam(182)) mStyleState = 1;
      // Parameter 180 is the shortest length and 181 the longest that holding circle can stretch
      // it to. With 30 and 90, a tap ends at 30 and a hold at 90. RunDown stands first so that the
      // timer runs whatever the button does.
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
  // The outcome selects effect, motion and recoil together, so a new value needs a look at each of
  // the choices below; values not named there take the last alternative.
  const int kind = mGuardOutcome;
  switch (mActStep) {
    case 0: {
      ClearStateFlag(PL_STATE_CHAINED);
      const int effect = kind == 3 ? 613 : kind == 4 ? 612 : kind == 5 ? 615 : 6;
      const FMATRIX* bone = GetBoneMatrix(kind == 5 ? 1 : 8);
      if (bone != nullptr) {
        // The matrix is copied so that the random shift moves the effect and not the bone.
        // GetFloat values of 0, 0.5 and 1 shift an axis by -25, 0 and 25.
        FMATRIX at = *bone;
        for (int axis = 0; axis < 3; ++axis) at.m[3][axis] += gMtRandom.GetFloat() * 50.0f - 25.0f;
        CEffectBase::Create(3, effect, &at, 8);
      }
      // Yaws are 16-bit with a full turn at 0x10000, so adding 0x8000 is half a turn and the cast
      // wraps it: 0x2000 becomes -0x6000. The recoil travels along this yaw while the body keeps
      // facing forward.
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      if (InAir(*this)) {
        // Each row holds four parameters in the order vertical velocity, gravity, ground speed and
        // its acceleration. Kind 3, for instance, reads 154 to 157.
        const int base = kind == 1 ? 158 : kind == 3 ? 154 : 150;
        SetMotion(24, kind == 1 ? 8 : kind == 3 ? 34 : 7);
        // A hit guarded straight after another one gives half the lift, so a chain of hits in the
        // air raises the player less: 20 becomes 10.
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
        // Circle still held goes back into the guard, kind 5 into the timed one and the others
        // into the held one. If SetActionGuard refuses, the closing motion below runs as after a
        // release.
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
      if (Landed(this)) return;
      MoveWithGravity(mTargetYaw, 1.0f);
      // The recoil slows down through its acceleration. Once the speed passes below zero it would
      // carry the player forward along the reversed yaw, so it is cleared there.
      if (mGroundSpeed < 0.0f) ClearSpeed();
      if (MotionEnded(this)) {
        SetMotion(24, kind == 3 ? 35 : 6);
        mActStep = 4;
      }
      return;
    default:
      if (Landed(this)) return;
      MoveWithGravity(mTargetYaw, 1.0f);
      if (MotionEnded(this)) SetActionJump(6, 0, 0.0f, -1.5f);
      return;
  }
}

// ---- Action 21: knock-back ----

void CPlayer::ActKnockBack() {
  switch (mActStep) {
    case 0:
      SetHitDirection(mpHitStatus);
      mYaw = mHitYaw;
      // The body takes the hit yaw and the travel runs half a turn from it, so the player is
      // pushed backwards without turning away.
      mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
      if (mGuardKindArg == 1) {
        SetMotion(24, 14);
        // Stops the effect that ActGuard creates at the start of the timed guard, since this
        // action replaces that guard without passing through its closing step.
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
      if (Landed(this)) return;
      AddMotionTrans(0);
      // The motion's trigger switches gravity on and mActionFlag remembers it, as the trigger need
      // not stay set. Until then the player moves by the motion alone.
      if (mTrigger4 != 0) mActionFlag = 1;
      if (mActionFlag != 0) MoveWithGravity(mTargetYaw, 1.0f);
      // The current vertical velocity is handed on, so the fall goes on at the same pace when the
      // action changes.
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
    // Directional rolls need the lock-on held. Without it the sector is 0 and the forward roll in
    // the default case is taken.
    const int sector = IsLockOnHeld() ? GetStickSector() : 0;
    mActionWork[0] = sector;
    // From the second roll in a row the alternate motions are used. The forward roll tells
    // further: 17 for the second roll if motion 23/0 is still the main one, otherwise 24.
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
        // The backward roll travels toward the stick while the body faces the opposite way, so the
        // target yaw is set first and the facing derived from it.
        mYaw = static_cast<int16_t>(mTargetYaw - 0x8000);
        break;
      case 3:
        number = second ? 27 : 3;
        mTargetYaw = static_cast<int16_t>(mYaw - 0x4000);
        break;
      default:
        number = !second ? 0 : mRollCount == 2 && mMainMotionId == Motion(23, 0) ? 17 : 24;
        if (deflected) {
          const int16_t stickYaw = GetStickYaw();
          // A stick within 3640 units of the lock yaw, about 20 degrees, is pulled onto it. The
          // cast to 16 bits gives the short way round: 0x7F00 against -0x7F00 is a difference of
          // -512, not 65024.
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
    // The running attack id is kept in mPrevAttackId before it is cleared, so the id from before
    // the roll can still be read.
    mPrevAttackId = mAttackId;
    mAttackId = 0;
    EfcCreate(effect, GetBoneMatrix(1), this);
    return;
  }
  if (MotionEnded(this)) {
    SetActionNeutral(10);
    gEfcPubStop.Raise(effect);
    return;
  }
  // Trigger 1 opens the window for the attack below and trigger 2 closes it. The flag carries the
  // open state over the frames between them.
  if (mTrigger4 == 1) mActionFlag = 1;
  if (mTrigger4 == 2) mActionFlag = 0;
  MoveOnFloorByMotion(mTargetYaw, 1.0f);
  if (GetCharType() == 0 && mActionFlag != 0 && CheckDropAhead(mTargetYaw, false)) {
    // After a side or back roll the body faces elsewhere than it travels, so it is turned to the
    // travel yaw before attack 9 starts.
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
    // A deflected stick wins over the lock for the facing; with neither, the player rolls the way
    // it already faces.
    if (GetStickState() != 2) {
      mYaw = GetStickYaw();
    } else if (IsLockOnHeld() && mLockFlag != 0) {
      mYaw = mLockYaw;
    }
    mTargetYaw = mYaw;
    mPrevAttackId = mAttackId;
    mAttackId = 0;
    // Drops any rise or fall left from the jump, so the roll starts level.
    Velocity().y = 0.0f;
    ClampAirShotCount(0);
    EfcCreate(ByPlayer(*this, 46, 110), GetBoneMatrix(1), this);
    mActStep = 1;
    return;
  }
  UpdateMotion();
  if (Landed(this)) return;
  // Trigger 1 ends the part moved by the motion and starts the free fall with its own gravity and
  // slowdown. The flag makes this happen once, and the glide check runs from then on.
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
  // The slowdown would in the end turn the speed negative, so the rest below 1.0 is cut off.
  if (mGroundSpeed < 1.0f) ClearSpeed();
  UpdateGlide();
}

// ---- Action 24: dash ----

namespace {

// The travel of the vanishing moves toward a point: along the target yaw, stopping within the
// given distance of it.
void Travel(CPlayer* player, const FVECTOR& target, bool toTarget, float stopWithin) {
  // The distance is taken on the floor plane and only the ground speed is stopped, so the vertical
  // travel to the target's height still runs its full time.
  if (toTarget) {
    const float dx = target.x - player->mPos.x;
    const float dz = target.z - player->mPos.z;
    if (std::sqrt(dx * dx + dz * dz) <= stopWithin) player->mGroundSpeed = 0.0f;
  }
  player->MoveWithGravity(player->mTargetYaw, 1.0f);
}

}  // namespace

// The dash plays a start motion, then travels for a fixed time with the draw mode at 0, and comes
// out in a jump with the draw mode back at 1. Speeds are worked out once, as distance and height
// over the time, so the steps must run in order.
void CPlayer::ActDash() {
  switch (mActStep) {
    case 0: {
      // Remembers whether the dash began in the air. The state flags can't tell later, because
      // step 1 sets the air flags for a ground start too.
      mActionFlag = InAir(*this) ? 1 : 0;
      if (mActionFlag != 0) {
        SetMotion(23, 15);
        SetAirActionCount(1);
      } else {
        SetMotion(23, 16);
      }
      // The lock state is fixed here for the whole dash. Gaining or losing the lock midway changes
      // neither how far it goes nor whether it stops at the target, though the target position
      // itself is read afresh.
      mActionWork[0] = mLockFlag;
      mTargetYaw = mLockFlag != 0 ? CalcYawToPos(&mLockOnPos) : mYaw;
      const int costume = mCostume;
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
      // From the air the whole motion plays out; from the ground, frame 8 is enough. The end of
      // the motion also counts, so a shorter one can't hold the player here.
      if (!(mActionFlag != 0 ? ended : GetMotionFrame(1) >= 8.0f || ended)) return;
      SetDrawMode(0);
      // At least 1, as distance and height are divided by it below.
      const float time = std::max(StatusParam(164), 1.0f);
      mActionTimer[0] = time;
      SetAirFlags(this);
      float distance = 1.0f;
      float height = 0.0f;
      if (mActionWork[0] != 0) {
        // Goes to the stopping distance from the target, but no further than parameter 165. At 500
        // away with 100 to keep and a reach of 300, it covers 300. Nearer than the distance to
        // keep, the result is negative, and Travel then zeroes the speed.
        distance = std::min(DistanceTo(&mLockOnPos) - StatusParam(166), StatusParam(165));
        const float limit = StatusParam(167);
        // The height difference is limited both ways: with a limit of 400, a target 700 above
        // gives a climb of 400.
        height = std::clamp(mLockOnPos.y - mPos.y, -limit, limit);
      }
      // No acceleration on either axis, so the planned distance and height are used up just as the
      // timer runs out.
      SetSpeed(distance / time, 0.0f);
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
      mGroundSpeed = StatusParam(168);
      SetActionJump(7, 0, StatusParam(169), StatusParam(170));
      return;
  }
}

// ---- Actions 25 and 26: time control and split starts ----

void CPlayer::ActTimeControl() {
  if (mActStep == 0) {
    if (InAir(*this)) {
      SetMotion(25, 1, -1.0f, 255, 0, 5);
    } else {
      SetMotion(25, 0, -1.0f, 255, 0, 5);
      SetActionAttr(PL_ATTR_PRESS_DOWN);
    }
    mActStep = 1;
  }
  // The end is kept in a variable because the motion's last frame must still add its movement and
  // fire its trigger before the action changes.
  const bool ended = MotionEnded(this);
  AddMotionTrans(0);
  if (mTrigger4 != 0) {
    plact::BoneEffect(this, 667, 9, 0x20, true);
    if (mMainMotionId != Motion(25, 0)) plact::BoneEffect(this, 667, 13, 0x20, true);
  }
  if (!ended) return;
  if (InAir(*this)) {
    SetActionJump(8, 5, 0.0f, -1.5f);
  } else {
    SetActionNeutral(5);
  }
}

void CPlayer::ActSplit() {
  // The double does not start a split of its own and leaves the action at once, by a fall or into
  // neutral.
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
        // The player first sinks at a steady 1.0 with no gravity; the motion's trigger 1 in step 2
        // then sets the pull of -1.5.
        SetVelocity(1, -1.0f, 0.0f);
        mActStep = 2;
      } else {
        SetMotion(26, 1, -1.0f, 255, 0, 3);
        mActStep = 1;
      }
      // Brings the double to the player's position as the split begins, if there is one.
      if (mpSplitPlayer != nullptr) mpSplitPlayer->mPos = mPos;
      plact::BoneEffect(this, 682, 1, 0x20, false);
      return;
    case 1:
      AddMotionTrans(0);
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
    case 2:
      UpdateMotion();
      MoveWithGravity(mYaw, 1.0f);
      if (mTrigger4 == 1) Accel().y = -1.5f;
      // The floor is checked directly rather than through Landed, so the action survives the
      // landing and finishes with motion 26/1 in step 3.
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
  const bool toTarget = mAction == eActVanishTarget && mActionWork[0] != 0;
  switch (mActStep) {
    case 0: {
      float duration = 0.0f;
      float distance = 0.0f;
      float height = 0.0f;
      if (mAction == eActVanishTarget) {
        // The target vanish aims at a locked enemy. Any other lock, or none, leaves a travel of
        // 1.0 at unchanged height along the current target yaw.
        const bool enemy = mLockFlag != 0 && mpLockActor != nullptr && mpLockActor->mKind == ACTOR_KIND_ENEMY;
        mActionWork[0] = enemy ? 1 : 0;
        duration = StatusParam(192);
        distance = 1.0f;
        if (enemy) {
          distance = std::min(DistanceTo(&mLockOnPos) - StatusParam(194), StatusParam(193));
          const float limit = StatusParam(195);
          height = std::clamp(mLockOnPos.y - mPos.y + StatusParam(196), -limit, limit);
          mTargetYaw = CalcYawToPos(&mLockOnPos);
        }
      } else {
        // The other two vanishes take duration, distance and height from three parameters in a
        // row, 197 to 199 or 200 to 202.
        const int base = mAction == eActVanishUp ? 197 : 200;
        duration = StatusParam(base);
        distance = StatusParam(base + 1);
        height = StatusParam(base + 2);
      }
      // Carries the plan to the later steps: x is the distance, y the height and z the duration,
      // kept at 1 or more because it is a divisor. Step 1 fills w with the starting vertical
      // velocity.
      mVanishStart = FVECTOR{distance, height, std::max(duration, 1.0f), 0.0f};
      if (mTransformedFlag != 0 && mCostumeSpecial != 0) {
        mVanishKind = 1;
        plact::BoneEffect(this, 980, 1, 0x20, true);
      } else {
        mVanishKind = 2;
        // The long-reach kind needs the target more than 300 away and at most 200 higher. It shows
        // no effect at the start, since step 2 creates its own near the arrival. mActionWork[0] is
        // written only by the target vanish, hence the test of mAction beside it.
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
      mVanishStart.w = Velocity().y;
      mActionTimer[0] = duration;
      mActStep = 2;
      return;
    }
    case 2: {
      // Pushed back against the vertical travel by more than 10: the step is undone and the climb or
      // fall slows; well clear of the floor again, it takes 0.6 of its start.
      const float pushed = mCollision.mCorrection[0].m[3][1];
      const float vy = Velocity().y;
      if ((vy > 0.0f && pushed < -10.0f) || (vy < 0.0f && pushed > 10.0f)) {
        mPos = mPrevPos;
        // A climb of 60 drops to 6 and a fall of -300 to the limit of -10. The flag set below
        // allows the speed to return later, to 36 for a start of 60, once the floor is more than
        // 200 beneath.
        Velocity().y = std::clamp(vy * 0.1f, -10.0f, 10.0f);
        mActionFlag = 1;
      } else if (mActionFlag != 0 && mPos.y - mFloorHeight > 200.0f) {
        Velocity().y = mVanishStart.w * 0.6f;
      }
      Travel(this, mLockOnPos, toTarget, StatusParam(166));
      // The timer before and after the run-down shows the single frame in which it crosses 10,
      // such as 10.5 to 9.5, so the arrival effect is created once.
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
      // Relies on the three vanish actions having consecutive ids beginning with eActVanishTarget.
      // Each entry starts a pair, vertical velocity and gravity, for the jump that follows.
      const int params = kAirParams[mAction - eActVanishTarget];
      if (mAction == eActVanishUp) mGroundSpeed = StatusParam(168);
      SetActionJump(7, 0, StatusParam(params), StatusParam(params + 1));
      return;
    }
    default:
      if (MotionEnded(this)) SetActionNeutral(5);
      return;
  }
}

// ---- Action 30: notify reaction ----

void CPlayer::ActNotify() {
  if (mActStep == 0) {
    mTargetYaw = static_cast<int16_t>(mYaw + 0x8000);
    if (InAir(*this)) {
      // In the air the player is thrown back with parameters 126 to 129. Sideways velocity is
      // cleared so that the horizontal movement comes from the ground speed along the reversed
      // yaw.
      SetVelocity(1, StatusParam(126), StatusParam(127));
      Velocity().x = Velocity().z = 0.0f;
      SetSpeed(StatusParam(128), StatusParam(129));
      SetMotion(0, 42, 7.0f);
      SetAirActionCount(0);
      mActStep = 2;
    } else {
      // Bank 1, motion 16 stands unless a case below finds a motion for the weapon or form, so it
      // also serves an id out of range or a failed check.
      uint8_t bank = 1;
      uint8_t number = 16;
      if (GetCharType() <= 2) {
        const int id = mWeaponIdInHand;
        if (id >= 0 && id <= 4) {
          // Weapon ids 0 to 4 have their motions in banks 3 to 7; id 2 takes bank 5.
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
  if (Landed(this)) return;
  MoveWithGravity(mTargetYaw, 1.0f);
  MoveAirByStick();
  UpdateGuardHold();
  // As in the guarded hit, a speed below zero would bring the player forward again.
  if (mGroundSpeed < 0.0f) ClearSpeed();
  if (MotionEnded(this)) SetActionJump(8, 5, 0.0f, -1.5f);
}

// ---- Actions 31 and 32: the wall run and the wall kick ----

namespace {

// Jumping off a wall: jump type 0, air kind 10 with its jump row, the jump attributes, the wall
// hit effect at the saved hit.
void WallJumpOff(CPlayer* player) {
  // Jump type and air kind are set before LoadJumpParams, since they select the values it loads.
  player->mJumpType = 0;
  player->mAirKind = 10;
  player->LoadJumpParams();
  player->SetActionAttr(0x408);
  player->SetAirActionCount(7);
  EfcSurfaceHit(player, &player->mSavedFloorPoly);
}

// The airborne frame after a wall move: landing, else motion, gravity and the glide check.
void WallAirborne(CPlayer* player) {
  // Landing is tested first and ends the frame, so no motion or gravity is applied on top of the
  // action that has taken over.
  if (Landed(player)) return;
  player->UpdateMotion();
  player->MoveWithGravity(player->mTargetYaw, 1.0f);
  player->UpdateGlide();
}

}  // namespace

// Kind 2 runs up the wall through steps 1 to 3; the other kinds run along it through steps 4 and 5
// to 6. Both branches end in a jump away from the wall, and steps 3 and 6 share the airborne
// frame.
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
      // One move at speed 10 brings the player up to the wall; afterwards a speed of 2 keeps
      // pressing against it while the motion supplies the run itself.
      mGroundSpeed = 10.0f;
      MoveAlongYaw(mYaw);
      SetSpeed(2.0f, 0.0f);
      mAttackCount = 0;
      ClampAirShotCount(0);
      gEfcPubStop.Raise(ByPlayer(*this, 28, 109));
      return;
    }
    case 1:
      // The run ends when the wall is lost or the motion is over. With the wall lost the motion
      // isn't advanced, as the next one is set in the same frame.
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
        // The push goes a quarter turn to the side of the wall, and step 5 jumps off to the
        // opposite side. For kind 0 at yaw 0 that is 0x4000 for the push and -0x4000 for the jump.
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
      // The player stays with the motion's own movement until trigger 1 marks the moment of
      // leaving the wall.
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
      // The normal points out of the wall, so half a turn from it makes the player face the wall.
      const int16_t wallYaw =
          static_cast<int16_t>(Vu0Atan2Angle16(mSavedFloorPoly.normal[0], mSavedFloorPoly.normal[2]) - 0x8000);
      mYaw = mTargetYaw = wallYaw;
      // Sorts the stick into quarters centred on the facing, with 4 for a neutral stick. An offset
      // of 0x3000 gives 0x5000 / 0x4000 = 1; 0xF000 gives 0x11000 / 0x4000 = 4, which the
      // remainder brings back to 0.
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
      // Cross still held at the end of the kick motion changes the air kind, and must do so before
      // the jump values are loaded.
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
      // A neutral stick keeps the facing and gives jump type 4; otherwise the player turns to the
      // stick and uses type 0. Step 1 picks its motion from this type.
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
      // Holding cross until the step motion ends reloads the jump values with air kind 7,
      // replacing those of kind 6 loaded at the start.
      if (IsHeld(PAD_CROSS)) {
        mAirKind = 7;
        LoadJumpParams();
      }
      mActStep = 2;
      return;
    default:
      if (Landed(this)) return;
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
  const float rate = TimeRate();
  const float frame = FrameTime();
  const int effect = ByPlayer(*this, 29, 111);
  const float speedCap = StatusParam(63);
  // Once over the limit, the speed is set to it with no acceleration, so it stays there instead of
  // growing again next frame.
  const auto moveCapped = [this, speedCap] {
    if (mGroundSpeed > speedCap) SetSpeed(speedCap, 0.0f);
    MoveOnFloor(mTargetYaw);
  };
  const auto turnToStick = [this, frame] {
    // Steering is locked until the timer has run out. After that the body turns by at most
    // parameter 65 a frame and the travel follows it.
    mTurnTimer -= frame;
    if (mTurnTimer > 0.0f) return;
    int16_t remaining = GetStickYawDelta();
    TurnStep(&mYaw, &remaining, plact::Angle16(StatusParam(65)));
    mTargetYaw = mYaw;
  };
  // About 12.86 degrees per unit of frame time, a full turn in 28 frames at a frame time of 1.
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
      // Merely a large holding value for the mounting; parameter 66 replaces it when the ride
      // proper starts in step 1.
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
      // A form change also sets the riding motion again, as the motion end does.
      if (UpdateMotion() == MOTION_STATE_END || mFormChanged != 0) SetMotion(0, 11, 186.0f);
      turnToStick();
      if (mActStep == 2) {
        AddMotionTrans(0);
        // Step 2 is the start of the ride, with the motion's own movement added. From step 3 on,
        // the gun can be drawn, scraping counts and the timer can end the ride.
        if (GetMotionFrame(0) >= 120.0f) mActStep = 3;
      } else if (mRideGun == 0 && mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)] == 5 &&
                 mWeaponIdInHand == 5 && GetWeaponState(5) == 0 && IsHeld(PAD_SQUARE) && SelectWeapon(5, true)) {
        SetMotion(8, 55);
        mTurnTimer = StatusParam(67);
        // Allows one spinning burst per ride, as the flag is cleared only at mounting.
        // SelectWeapon is the last of the conditions above, so it is not called unless the others
        // hold.
        mRideGun = 1;
        mActStep = 4;
      }
      moveCapped();
      break;
    case 4:
      // Only the body spins; the target yaw stays, so the ride goes on in a straight line while
      // shooting.
      mYaw = static_cast<int16_t>(mYaw + spin);
      if (mTrigger4 != 0) CPlTavre::FireShot(this, mTrigger4, 6, 0, 0);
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
      // The spin runs on until the body is within 2731 units, about 15 degrees, of the travel yaw.
      // At a frame time of 1 it turns some 2340 units a frame and can't step over that window of
      // twice 2731.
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
  // Without a floor there is no height to hover over, so the ride is dropped for neutral before
  // mFloorHeight is used below.
  if (!CheckFloorHeight()) {
    SetActionNeutral(0);
    return;
  }
  if (mActStep >= 1) mPos.y = std::max(mPos.y, mFloorHeight + kRideHover);
  if (mActStep == 3 || mActStep == 4) {
    // Scraping along something: the ride wears out faster.
    const float* pushed = mCollision.mCorrection[0].m[3];
    // Pushed sideways by more than half the speed limit, the ride loses 3 extra. With a limit of
    // 20, a push of 8 on both axes is about 11.3 and counts.
    if (std::sqrt(pushed[0] * pushed[0] + pushed[2] * pushed[2]) > speedCap / 2.0f) mRideTimer -= 3.0f;
  }
  mRideTimer -= rate;
  // The timer may run out during the shooting or the turn back, but it ends the ride only in step
  // 3, after the body is in line again. Cross or a lost enemy ends it from step 2 on.
  bool jumpOff = mActStep == 3 && mRideTimer <= 0.0f;
  if (mActStep >= 2) {
    jumpOff = jumpOff || IsPressed(PAD_CROSS);
    IActor* enemy = mpRideEnemy;
    const CWork* work = dynamic_cast<const CWork*>(enemy);
    // The null test comes first, since the grab test calls through the pointer. An enemy that is
    // gone or no longer grabbed throws the player off.
    jumpOff = jumpOff || enemy == nullptr || (work != nullptr && work->IsGone()) || !enemy->IsGrabbed(2);
  }
  if (!jumpOff) return;
  // Puts the player 50 behind and 30 above the ride, facing the travel, so that the jump starts
  // clear of it.
  mPos.x -= Vu0SinAngle16(mTargetYaw) * 50.0f;
  mPos.z -= Vu0CosAngle16(mTargetYaw) * 50.0f;
  mPos.y += 30.0f;
  mYaw = mTargetYaw;
  SetAction(eActRideJump);
  // Called in the same frame so that the jump's motion and velocity are set at once, without a
  // frame of the new action still using the ride's values.
  ActRideJump();
  CPl000Shl05::Create(this, &mPos, 1, 0);
  gEfcPubStop.Raise(effect);
}

void CPlayer::ActRideJump() {
  if (mActStep == 0) {
    // The travel is half a turn from the facing, so the player leaves the enemy backwards.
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
  if (Landed(this)) return;
  MoveWithGravity(mTargetYaw, 1.0f);
  UpdateMotion();
}

// ---- Actions 41 to 43: launch, wall change, getting up ----

void CPlayer::ActLaunch() {
  if (mActStep == 0) {
    SetMotion(0, 18);
    // The stick sets the direction of travel only; the body isn't turned.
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
  if (Landed(this)) return;
  UpdateMotion();
  MoveAirByStick();
  MoveWithGravity(mTargetYaw, 1.0f);
  const float gravity = Accel().y;
  // Vertical velocity over gravity is the time left to the peak. At 60 and -1.5 that is 40 and
  // nothing happens; at 44 it is 29.3 and the falling motion starts. The test for zero gravity
  // guards the division, and the flag keeps the change to one.
  if (mActionFlag == 0 && gravity != 0.0f && std::fabs(Velocity().y / gravity) < 30.0f) {
    mActionFlag = 1;
    SetMotion(0, 38, -1.0f, 255, 0, 30);
  }
}

// Waits 15 after the effect before the tilt changes and another 8 before returning to neutral, so
// the switch happens inside the effect.
void CPlayer::ActWallChange() {
  if (mActStep == 0) {
    plact::BoneEffect(this, 949, 1, 0x20, false);
    gMseGrm.PlaySe3d(8, 150, mPos, 0, 0, 0);
    mActionTimer[0] = 15.0f;
    mActStep = 1;
    return;
  }
  if (!RunDown(&mActionTimer[0], TimeRate())) return;
  if (mActStep == 1) {
    // Wall kind 2 pitches by 90 degrees and kind 1 rolls by 90. Any other kind sets both back to
    // zero.
    mWallPitch = mWallKind == 2 ? 90.0f : 0.0f;
    mWallRoll = mWallKind == 1 ? 90.0f : 0.0f;
    mActionTimer[0] = 8.0f;
    mActStep = 2;
    return;
  }
  SetActionNeutral(0);
}

// The step at entry selects the way of getting up: 0 plays motion 0/19 in place, 1 rises by the
// death kind and moves backwards. The caller must therefore set mActStep before this runs.
void CPlayer::ActRecover() {
  switch (mActStep) {
    case 0:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      SetMotion(0, 19);
      mActStep = 2;
      return;
    case 1:
      SetActionAttr(PL_ATTR_PRESS_DOWN);
      // Kept for the end of the motion, where it is passed to SetActionNeutral.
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
      // The effects and sound belong to the first moving frame alone. The step advances and the
      // code falls through, so that frame moves as well.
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
  if (mActStep == 0) {
    // Death can interrupt time control, a split or a vanish with the draw mode at 0, so these are
    // undone before the death motion is chosen.
    EndTimeControl(1);
    SetDrawMode(1);
    EndSplit(1);
    if (mMode != 1) {
      mTransformedFlag = 0;
      SetFormRequest(0);
      TransformEffect(2);
      ReapplyActionMotion(false);
    }
    // Refreshes the floor height, which the near-floor test below relies on.
    CheckFloorHeight();
    // A nonzero start kind goes straight to the final step with a late part of the motion,
    // skipping the fall and the wait in step 1.
    if (mStartKind != 0) {
      if (mDeathKind == 0) {
        SetMotion(1, 30, 81.0f);
      } else {
        SetMotion(1, 31, 104.0f);
      }
      StopPadVibe();
      mActStep = 2;
    } else if (mPrevAction == eActDeath || mPos.y - mFloorHeight <= kNearFloor) {
      ClearVelocity();
      SetMotion(1, 11);
      mActStep = 1;
    } else {
      return;  // still falling: the damage part asks again
    }
    // Upper limit for step 1, in case the motion does not end or the floor isn't reached.
    mActionTimer[0] = 600.0f;
    // The defence volumes tell probes that they belong to a dead player.
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      CCollision* volume = mCollision.GetVolume(slot);
      // Slots may be empty and volumes may lack an entry, so both are tested before the defence
      // bit is read. Volumes without that bit keep their attribute.
      if (volume != nullptr && volume->mpEntry != nullptr && (volume->mpEntry[0] & COLLISION_ENTRY_DEFENCE)) {
        volume->mAttribute = 12;
      }
    }
    return;
  }
  if (mActStep != 1) return;
  CheckFloorHeight();
  // Settles the body by 10 a frame without passing the floor: from 25 above it goes to 15, 5 and
  // then 0.
  mPos.y = std::max(mPos.y - 10.0f, mFloorHeight);
  const bool ended = MotionEnded(this);
  const bool onFloor = mPos.y <= mFloorHeight;
  // Run outside the condition below, so the limit counts down in each frame of this step. Motion
  // end and floor contact are needed together; the time limit is enough by itself.
  const bool timeUp = RunDown(&mActionTimer[0], TimeRate());
  if ((!ended || !onFloor) && !timeUp) {
    AddMotionTrans(0);
    return;
  }
  mActStep = 2;
  StopPadVibe();
}

void CPlayer::ActCaught() {
  if (mCatchChanged == 0 && mActStep != 0) {
    // For catch kind 0 a release kind of 0 ends the hold here, while 1 to 3 are answered in the
    // switch below. The other catch kinds last only while the release kind is 1.
    const bool ends = mCatchKind == 0 ? mReleaseKind == 0 : mReleaseKind != 1;
    if (ends) {
      EndCaught(false);
      return;
    }
  }
  mActStep = 1;
  // A new hold state picks the motion by its own number and uses up the frame. The handling by
  // catch kind resumes with the next one.
  if (mHoldState != mPrevHoldState) {
    mPrevHoldState = mHoldState;
    if (mCaughtValue != 0) {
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
      // Being held can carry the player on and off the floor, so the ground and air flags are
      // renewed each frame for this kind.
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
      // The flag orders the release: 0 sets the backward travel once, 1 waits for the held motion,
      // ends the catch and starts motion 1/9, and 2 waits for that motion before neutral.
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

// Step 0 merely plays the motion already set and has no way out here; step 101 has to be set from
// outside. It starts a short hop forward, which step 102 carries on until the landing.
void CPlayer::ActAppear() {
  if (mActStep == 101) {
    SetMotion(0, 5, -1.0f, 255, 0, 10);
    SetSpeed(15.0f, 0.0f);
    // With 5 upwards and a pull of 0.8, the hop reaches its peak after about 6 frames.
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
  if (Landed(this)) return;
  UpdateMotion();
  MoveWithGravity(mYaw, 1.0f);
}
