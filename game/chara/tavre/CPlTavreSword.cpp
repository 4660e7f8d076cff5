// The Sword's ordinary attacks (motion bank 3; the dash fall on the common bank 0).
#include <cmath>

#include "game/chara/shell/CPl000Shl02.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/effect/CEffectBase.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CDrawOperate.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr float kHeldAngle = -3.6651914f;  // -210 degrees
constexpr uint8_t kSwordId = 0;

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

// Sets the Sword's twist as a share of the held angle: 0.5 gives -105 degrees, 0 puts it back. The
// w component is carried over from the old vector. False means there is no Sword to turn, and
// SwordChargeWave uses that to give up its wind-up.
bool CPlTavre::TwistSword(float fraction) {
  CPlayerWeapon* sword = WeaponOf(kSwordId);
  if (sword == nullptr) return false;
  sword->mRotationPending = 1;
  sword->mVector[2] = FVECTOR{0.0f, fraction * kHeldAngle, 0.0f, sword->mVector[2].w};
  return true;
}

// Ids 1..5: one combo step each, motions 3/3..3/7.
void CPlTavre::SwordCombo() {
  const int id = static_cast<uint8_t>(mAttackId);
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x0);
    if (id == 1) {
      SetMotion(3, 3, -1.0f, 1, 255, 5);
      mWorkFlag[0] = 1;
    } else {
      SetMotion(3, static_cast<uint8_t>(2 + id));
    }
    // Ids 3 to 5 leave mWorkYaw[0] alone, so the yaw stored earlier stays in force for them.
    if (id <= 2) mWorkYaw[0] = mYaw;
    mActStep = 1;
    return;
  }
  SingleStep(10);
}

void CPlTavre::SwordPlunge() {
  switch (mActStep) {
    case 0: {
      // The path follows the yaw already stored in mWorkYaw[0], copied before the turn starts.
      // AirMove gets this copy until landing, so turning the body does not bend the fall.
      mWorkYaw[1] = mWorkYaw[0];
      Turn(0x68);
      const float height = mPos.y - mFloorHeight;
      // Both limits belong to the higher variant: a height equal to Param(0x6c) gives variant 1,
      // and one equal to Param(0x70) gives variant 2.
      const int variant = height < Param(0x6c) ? 0 : height < Param(0x70) ? 1 : 2;
      static constexpr uint8_t kMotion[3] = {10, 40, 41};
      SetMotion(3, kMotion[variant]);
      mWorkCount[1] = static_cast<int16_t>(variant);
      SetVelocity(1, Param(0x60), Param(0x64));
      ClearSpeed();
      AirMove(mWorkYaw[1]);
      mActStep = 1;
      return;
    }
    case 1:
      UpdateTurn();
      UpdateMotion();
      AirMove(mWorkYaw[1]);
      if (Event(1)) {
        static constexpr uint32_t kPair[3] = {0x74, 0x7c, 0x84};
        // Each variant reads two neighbouring parameters, so variant 2 takes 0x84 and 0x88. A
        // count outside 0..2 falls back to the first pair instead of reading past the table.
        const uint32_t at = kPair[mWorkCount[1] < 0 || mWorkCount[1] > 2 ? 0 : mWorkCount[1]];
        SetVelocity(1, Param(at), Param(at + 4));
        ClearSpeed();
        mWorkCount[0] = 0;
        mActStep = 2;
      }
      return;
    case 2:
      // Event 2 stops the motion updates, so the pose holds for however long the fall lasts. The
      // motion runs on only after the ground is found.
      if (mWorkCount[0] == 0) {
        UpdateMotion();
        if (Event(2)) mWorkCount[0] = 1;
      }
      if (!CheckGround(Velocity().y)) {
        AirMove(mWorkYaw[1]);
        return;
      }
      SetStateFlag(PL_STATE_GROUND);
      ClearStateFlag(PL_STATE_AIR);
      SetActionAttr(1);
      ScriptEffect(142, 1, true, 0);
      // Only values up to 11 make a landing effect here; a higher mGroundAttr gets the sound
      // alone.
      if (mGroundAttr < 11) {
        CEffectBase::Create(0, 44, &mWorldMatrix, 8);
      } else if (mGroundAttr == 11) {
        CEffectBase::Create(3, 242, &mWorldMatrix, 8);
      }
      gMseGrm.PlaySlotSe3d(4, mPos, 0);
      mActStep = 3;
      return;
    default:
      if (CheckFloorHeight() && mFloorHeight < mPos.y) {
        // Landing can leave the player a little above the floor, so the fall goes on but is
        // clamped. From height 10 with the floor at 5 and a velocity of -8, the result is 5 and
        // not 2.
        mPos.y = std::fmax(mPos.y + Velocity().y * TimeRate(), mFloorHeight);
      }
      if (Ended(UpdateMotion())) SetActionNeutral(10);
      return;
  }
}

// Ids 7 and 8: the dash toward the target ending in a thrust.
void CPlTavre::SwordLunge() {
  const bool second = static_cast<uint8_t>(mAttackId) == 8;
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mWorkYaw[0] = mYaw;
      Turn(0x18);
      SetMotion(3, 14);
      // This flag switches on the DropCheck at the bottom. Event 1 of the opening motion sets it
      // and event 1 of the closing motion clears it, so the check covers the dash itself.
      mWorkFlag[0] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        SetMotion(3, 15);
        const float time = Param(second ? 0x28 : 0x1c);
        const float distance = Param(second ? 0x2c : 0x20);
        mWorkTimer[0] = time;
        // The speed is chosen to cover the distance in the given time: 300 units over 15 frames
        // gives 20 a frame. A zero time gives speed 0 instead of a division by zero.
        SetSpeed(time != 0.0f ? distance / time : 0.0f, 0.0f);
        EffectOnBone(EffectNo(11, 97), 1, true);
        mActStep = 2;
      } else {
        if (TargetDistance() > Param(0x34)) GroundMove();
        if (Event(1)) mWorkFlag[0] = 1;
      }
      break;
    case 2: {
      UpdateTurn();
      UpdateMotion();
      MoveOnFloor(mYaw);
      mWorkTimer[0] -= TimeRate();
      const FMATRIX& push = mCollision.mCorrection[0];
      // Horizontal length of the collision's correction; height is left out, so being pushed up or
      // down by the floor does not count as hitting something.
      const float pushBack = std::sqrt(push.m[3][0] * push.m[3][0] + push.m[3][2] * push.m[3][2]);
      // Whichever comes first ends the dash: time run out, a strong push back, or the target
      // within reach. The timer test is strict, so a timer at exactly 0 still gets one more frame.
      if (mWorkTimer[0] < 0.0f || pushBack > Param(0x24) || TargetDistance() < Param(0x34)) {
        SetMotion(3, second ? 42 : 16);
        TriggerA(0, 0x800, 0x2);
        mActStep = 3;
      }
      break;
    }
    default:
      if (AtEndElseMove()) {
        TriggerA(0, 0x800, 0x2);
        SetActionNeutral(10);
        // Returning here keeps DropCheck from running after the action has already been changed to
        // neutral.
        return;
      }
      if (Event(1)) mWorkFlag[0] = 0;
      break;
  }
  if (mWorkFlag[0] != 0) DropCheck();
}

// Id 9: over the edge and down; it lands at the latest after 300 frames.
void CPlTavre::SwordLungeFall() {
  if (mActStep == 0) {
    ClearStateFlag(PL_STATE_CHAINED | PL_STATE_GROUND);
    SetStateFlag(PL_STATE_AIR);
    SetMotion(0, 14);
    SetAirActionCount(8);
    ClearVelocityXZ();
    SetSpeed(Param(0x38), 0.0f);
    SetVelocity(1, Param(0x3c), Param(0x40));
    mWorkTimer[0] = 300.0f;
    mWorkCount[0] = 0;
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    mWorkTimer[0] -= TimeRate();
    bool landed = false;
    if (mWorkTimer[0] >= 0.0f) {
      // The ground is tested only while moving down, so an upward start is not taken for a
      // landing.
      if (Velocity().y < 0.0f) landed = CheckGround(Velocity().y);
      if (mWorkCount[0] == 0) {
        UpdateMotion();
        if (Event(1)) mWorkCount[0] = 1;
      }
      if (!landed) AirMove(mYaw);
    }
    // When the time runs out, the landing is forced without any ground test having succeeded.
    if (mWorkTimer[0] < 0.0f || landed) {
      SetMotion(0, 35);
      // PausedMove skips the ground movement while this flag is 0 and then sets it, so the landing
      // motion stays in place for its first update and moves from the next one.
      mWorkFlag[0] = 0;
      ClearStateFlag(PL_STATE_AIR);
      SetStateFlag(PL_STATE_GROUND);
      SetActionAttr(1);
      mActStep = 2;
    }
    return;
  }
  if (Ended(UpdateMotion())) {
    SetActionNeutral(5);
    return;
  }
  PausedMove(0);
}

// Id 10: the rising slash; held attack on its first event turns it into id 11.
void CPlTavre::SwordRisingSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(3, 11, -1.0f, 1, 255, 3);
    mWorkYaw[0] = mYaw;
    Turn(0x4c);
    EffectOnBone(EffectNo(12, 98), 1, true);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (Ended(UpdateMotion())) {
    TriggerA(0, 0x1000, 0x4);
    SetActionNeutral(10);
    return;
  }
  if (Event(1) && (HeldAttack() || AutoContinue())) {
    ChainAttack(11, 0, -1);
    // Called directly so that the jump starts in this same frame. Its switch reads mActStep, so it
    // must come after ChainAttack.
    SwordRisingJump();
    TriggerA(0, 0x1000, 0x4);
    return;
  }
  // Locked on and close along the floor, whatever the height: the slash stands.
  const bool close = mLockFlag != 0 && std::hypot(mLockOnPos.x - mPos.x, mLockOnPos.z - mPos.z) <= Param(0x50);
  if (!close) GroundMove();
}

void CPlTavre::SwordRisingJump() {
  switch (mActStep) {
    case 0:
      SetMotion(3, 13);
      EffectOnBone(EffectNo(13, 99), 1, true);
      // The direction of the jump is fixed here; later changes of mYaw do not steer the air
      // movement.
      mWorkYaw[0] = mYaw;
      mActStep = 1;
      return;
    case 1:
      UpdateMotion();
      GroundMove();
      if (Event(1)) {
        LiftOff(Param(0x44), Param(0x48));
        mActStep = 2;
      }
      return;
    default:
      if (LandingCheck()) return;
      AirMove(mWorkYaw[0]);
      if (Ended(UpdateMotion())) {
        TriggerA(0, 0x2000, 0x8);
        // The current vertical velocity and acceleration are handed on, so the jump action
        // continues the same arc.
        SetActionJump(8, 5, Velocity().y, Accel().y);
      }
      return;
  }
}

// Id 12: the slash that keeps turning toward the lock-on yaw.
void CPlTavre::SwordTurnSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x14);
    SetMotion(3, 29);
    mActStep = 1;
    return;
  }
  if (mTurnTimer > 0.0f) {
    mTurnTimer -= TimeRate();
    // The 16-bit cast wraps the difference to the shorter way round. From yaw 32000 to -32000 it
    // gives 1536, not -64000; with a turn speed of 1000 the yaw moves 1000, then the last 536, and
    // lands exactly on the target.
    const int16_t diff = static_cast<int16_t>(mLockYaw - mYaw);
    const int step = std::abs(static_cast<int>(diff)) < mTurnSpeed ? diff : (diff < 0 ? -mTurnSpeed : mTurnSpeed);
    mYaw = static_cast<int16_t>(mYaw + step);
  } else {
    mTurnTimer = 0.0f;
  }
  NeutralOrMove(5);
}

// Ids 13 and 25: the charged slash that releases a ground wave.
void CPlTavre::SwordChargeWave() {
  const bool quick = static_cast<uint8_t>(mAttackId) == 13;
  switch (mActStep) {
    case 0:
      SetMotion(3, 17);
      StartTurn(3641, Param(0x5c), true, false);
      SetActionAttr(1);
      mActSubStep = 0;
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (AtEndElseMove()) {
        SetMotion(3, 18);
        TwistSword(1.0f);
        mWorkTimer[0] = 0.0f;
        mWorkTimer[1] = 3600.0f;
        mActSubStep = 0;
        mActStep = 2;
        return;
      }
      if (mActSubStep == 0 && Event(1)) {
        // Timer 0 counts down and timer 1 keeps the full length for the ratio. With 6.5 of the 13
        // frames left the twist is 0.5, or -105 degrees.
        mWorkTimer[0] = mWorkTimer[1] = 13.0f;
        mActSubStep = 1;
      } else if (mActSubStep == 1) {
        mWorkTimer[0] -= TimeRate();
        if (mWorkTimer[0] <= 0.0f) {
          mWorkTimer[0] = 0.0f;
          if (!TwistSword(1.0f)) {
            SetActionNeutral(5);
            return;
          }
          mActSubStep = 2;
        } else if (!TwistSword(1.0f - mWorkTimer[0] / mWorkTimer[1])) {
          SetActionNeutral(5);
        }
      }
      return;
    case 2:
      UpdateMotion();
      mWorkTimer[0] += TimeRate();
      mWorkTimer[1] -= TimeRate();
      // Id 13 never waits here and goes to the release on its first frame in this step. Id 25
      // stays for as long as the attack is held, setting the full twist again each frame.
      if (!quick && HeldAttack()) {
        TwistSword(1.0f);
        return;
      }
      SetMotion(3, 19);
      mWorkTimer[2] = 20.0f;
      mActSubStep = 0;
      mActStep = 3;
      return;
    default:
      if (AtEndElseMove()) {
        SetActionNeutral(10);
        return;
      }
      if (mActSubStep == 0) {
        if (mWorkTimer[2] > 0.0f) {
          mWorkTimer[2] -= TimeRate();
          // The enclosing test for a timer above 0 makes this happen once, on the frame the
          // countdown runs out. Event 2 ends this sub-step and with it the countdown, so the wave
          // must come no later than that frame.
          if (mWorkTimer[2] <= 0.0f) CPl000Shl02::Create(this, GetBoneMatrix(1), mYaw, quick ? 1 : 0);
        }
        TwistSword(1.0f);
        if (Event(2)) {
          mWorkTimer[0] = mWorkTimer[1] = 20.0f;
          mActSubStep = 1;
        }
      } else if (mActSubStep == 1) {
        mWorkTimer[0] -= TimeRate();
        if (mWorkTimer[0] <= 0.0f) {
          TwistSword(0.0f);
          mActSubStep = 2;
        } else {
          // The twist unwinds evenly over 20 frames: with 5 left the fraction is 0.25, or -52.5
          // degrees.
          TwistSword(mWorkTimer[0] / mWorkTimer[1]);
        }
      }
      return;
  }
}

// Id 14: thrusts repeated while the hold window lasts.
void CPlTavre::SwordRapidThrust() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(3, 8);
    Turn(0x98);
    StartHoldWindow(0, Param(0x8c), Param(0x90), Param(0x94));
    mWorkTimer[0] = 10.0f;
    mWorkFlag[0] = 0;
    Spark();
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (mActStep == 1) {
    PollRelease(0);
    if (mWorkTimer[0] > 0.0f) {
      mWorkTimer[0] -= TimeRate();
      if (mWorkTimer[0] <= 0.0f) EffectOnBone(EffectNo(10, 96), 1, false);
    }
    if (AtEndElseMove()) {
      // Restarting at frame 104 skips the opening of the motion, so the repeats run straight from
      // thrust to thrust.
      SetMotion(3, 8, 104.0f);
      UpdateMotion();
    }
    // PollRelease latches the end of the hold window in the flag. The finish then waits for a
    // frame with one of the low four bits of mTrigger2 set, so letting go early does not cut in at
    // once.
    if (mWorkFlag[0] != 0 && (mTrigger2 & 0x0F) != 0) {
      SetMotion(3, 9);
      TriggerA(0, 0x400, 0x1);
      mTurnTimer = Param(0x9c);
      mActStep = 2;
    }
    return;
  }
  if (AtEndElseMove()) {
    TriggerA(0, 0x400, 0x1);
    SetActionNeutral(10);
  }
}

// Id 200: the style-0 dash with a delayed effect request.
void CPlTavre::SwordStyleLunge() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x564);
    SetMotion(13, 17);
    mWorkYaw[0] = mYaw;
    mWorkFlag[0] = mWorkFlag[1] = 0;
    mWorkTimer[0] = 23.0f;
    EffectOnBone(37, 1, true);
    mActStep = 1;
    return;
  }
  UpdateTurn();
  mWorkTimer[0] -= TimeRate();
  // The timer keeps falling below 0, so the flag is what limits the request to one.
  if (mWorkTimer[0] <= 0.0f && mWorkFlag[1] == 0) {
    gEfcPubStop.RaiseMask(1, 0x20);
    mWorkFlag[1] = 1;
  }
  if (Ended(UpdateMotion())) {
    SetActionNeutral(10);
    return;
  }
  if (TargetDistance() > Param(0x34)) GroundMove();
  if (Event(1)) mWorkFlag[0] = 1;
  if (mWorkFlag[0] != 0) DropCheck();
}

// Ids 201..206: single slashes, motions 3/46..3/51.
void CPlTavre::SwordExtraSlash() {
  if (mActStep == 0) {
    SetActionAttr(1);
    mWorkYaw[0] = mYaw;
    SetMotion(3, static_cast<uint8_t>(46 + static_cast<uint8_t>(mAttackId) - 201));
    Turn(0x568);
    mActStep = 1;
    return;
  }
  SingleStep(5);
}

// Id 207: two thrusts (the second in place from frame 104), then the finish.
void CPlTavre::SwordExtraThrust() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(3, 52);
    Turn(0x98);
    mWorkTimer[0] = 10.0f;
    mWorkFlag[0] = 1;
    // Counts motion ends: the first leaves 1 and replays the thrust, the second leaves 0 and
    // starts the finish.
    mWorkCount[0] = 2;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (mActStep == 1) {
    if (mWorkTimer[0] > 0.0f) {
      mWorkTimer[0] -= TimeRate();
      // The timer is not set again for the second thrust, so this effect appears once per attack.
      if (mWorkTimer[0] <= 0.0f) EffectOnBone(10, 1, false);
    }
    if (Ended(UpdateMotion())) {
      --mWorkCount[0];
      if (mWorkCount[0] > 0) {
        SetMotion(3, 52, 104.0f);
        mWorkFlag[0] = 0;
      } else {
        SetMotion(3, 53);
        gEfcPubStop.RaiseMask(0, 0x400);
        mTurnTimer = Param(0x9c);
        mActStep = 2;
      }
      return;
    }
    if (mWorkFlag[0] != 0) GroundMove();
    return;
  }
  if (AtEndElseMove()) {
    gEfcPubStop.RaiseMask(0, 0x400);
    SetActionNeutral(10);
  }
}
