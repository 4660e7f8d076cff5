// The Nunchaku's attacks: its own motion bank 4 (ids 30-41) and the style-0 bank 14 (ids 42-46).
#include "game/chara/shell/CPl000Shl0c.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/motion/CDrawOperate.h"

namespace {

constexpr float kGravity = -1.5f;

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

// Ids 30 to 35: one combo step each, motions 4/3 to 4/8.
void CPlTavre::NunchakuCombo() {
  if (mActStep == 0) {
    // Ids 30 to 35 give 0 to 5, which picks both the turn parameter and the motion: id 32 gives 2,
    // so parameter 0x1fc and motion 5. Another id would run past this combo's range.
    const int n = static_cast<uint8_t>(mAttackId) - 30;
    SetActionAttr(1);
    // Read before Turn is called, so it holds the yaw from before this step's turn.
    mWorkYaw[0] = mYaw;
    Turn(0x1f4 + 4u * static_cast<uint32_t>(n));
    SetMotion(4, static_cast<uint8_t>(3 + n));
    mActStep = 1;
    return;
  }
  SingleStep(5);
}

// Id 36: the finisher and its recovery.
void CPlTavre::NunchakuComboFinish() {
  if (mActStep == 0) {
    SetActionAttr(1);
    mWorkYaw[0] = mYaw;
    Turn(0x210);
    SetMotion(4, 10);
    mActStep = 1;
    return;
  }
  // The turn belongs to the strike alone; the recovery motion in step 2 no longer updates it.
  if (mActStep == 1) UpdateTurn();
  // One call serves both motions: it moves the player until the motion ends, and mActStep then
  // tells which one ended.
  if (AtEndElseMove()) {
    if (mActStep == 1) {
      SetMotion(4, 26);
      mActStep = 2;
    } else {
      SetActionNeutral(5);
    }
  }
}

// Id 37: the loop repeats while the window holds; a restart pauses the move for one frame.
void CPlTavre::NunchakuHoldCombo() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x218);
      SetMotion(4, 27);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (AtEndElseMove()) {
        SetMotion(4, 29);
        // The window opens with the loop, not with the opening motion, so holding is not judged
        // during step 1.
        StartHoldWindow(6, Param(0x664), Param(0x668), Param(0x66c));
        mWorkFlag[0] = mWorkFlag[1] = 0;
        mActStep = 2;
      }
      return;
    case 2:
      // Polled before the end of the motion is tested, so a release on the loop's last frame still
      // leads to the closing motion.
      PollRelease(1);
      if (Ended(UpdateMotion())) {
        if (mWorkFlag[1] != 0) {
          SetMotion(4, 26);
          mActStep = 3;
        } else {
          SetMotion(4, 31);
          mWorkFlag[0] = 0;
        }
        return;
      }
      PausedMove(0);
      return;
    default:
      NeutralOrMove(10);
      return;
  }
}

// Ids 38 and 39: the leap onto the ground; they differ in the move scale and the fall motion.
void CPlTavre::NunchakuLeapAttack() {
  const bool first = static_cast<uint8_t>(mAttackId) == 38;
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x21c);
      SetMotion(4, 19);
      // In this attack the slot holds a movement scale, not a time. The approach, the rise and the
      // recovery all read it, so it must not be counted down.
      mWorkTimer[0] = Param(first ? 0x640 : 0x644);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      UpdateMotion();
      // The event marks take-off: vertical velocity is set, horizontal velocity cleared, the state
      // flags swapped and attribute 1 dropped until landing. Before it, the player still moves on
      // the floor.
      if (Event(1)) {
        SetVelocity(1, Param(0x54c), Param(0x550));
        ClearVelocityXZ();
        ClearStateFlag(PL_STATE_GROUND);
        SetStateFlag(PL_STATE_AIR);
        ClearActionAttr(1);
        mActStep = 2;
      } else {
        MoveOnFloorByMotion(mYaw, mWorkTimer[0]);
      }
      return;
    case 2:
      // The end of the rising motion, not the height, starts the fall; id 38 also sets a speed
      // factor for its fall motion.
      if (Ended(UpdateMotion())) {
        if (first) {
          SetMotion(4, 30);
          SetMotionSpeedFactor(Param(0x3f8));
        } else {
          SetMotion(4, 25);
        }
        mActStep = 3;
      } else {
        MoveWithGravityByMotion(mYaw, mWorkTimer[0]);
      }
      return;
    case 3:
      // The ground is only tested once the fall motion has ended. A player who reaches the floor
      // earlier stays in this step until then.
      if (Ended(UpdateMotion()) && CheckGround(Velocity().y)) {
        SetMotion(4, 24, 61.0f);
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        // Puts back the attribute that take-off cleared, together with the ground flag.
        SetActionAttr(1);
        mWorkFlag[0] = 0;
        mActStep = 4;
      } else {
        AirMove(mYaw);
      }
      return;
    default:
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        return;
      }
      // The flag is still 0 on the first call after landing, so floor movement begins one call
      // later.
      if (mWorkFlag[0] != 0) MoveOnFloorByMotion(mYaw, mWorkTimer[0]);
      mWorkFlag[0] = 1;
      return;
  }
}

// Id 40: the rising attack that ends in a jump.
void CPlTavre::NunchakuLauncher() {
  if (mActStep == 0) {
    // The travel yaw is copied before StartAirStrike runs, and every later call passes this copy
    // to AirStrikeStep.
    mWorkYaw[1] = mWorkYaw[0];
    StartAirStrike(4, 11, 0x214, 0x3c8, 0x3d0, false);
    return;
  }
  AirStrikeStep(0, mWorkYaw[1], 1.0f);
}

// Id 41.
void CPlTavre::NunchakuSpinAttack() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x3c4);
    SetMotion(4, 22);
    Spark();
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    // Step 1 chains into the second motion and step 2 ends the attack; the turn goes on through
    // both.
    if (mActStep == 1) {
      SetMotion(4, 23);
      mActStep = 2;
    } else {
      SetActionNeutral(5);
    }
  }
}

// Id 42: the style loop; after the first restart the player stands until the closing motion.
void CPlTavre::NunchakuStyleHoldCombo() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x3e0);
    StartHoldWindow(8, Param(0x4ec), Param(0x4f0), Param(0x4f4));
    SetMotion(14, 0, -1.0f, 1, 255, 3);
    mWorkFlag[0] = 0;
    mWorkFlag[1] = 1;
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    PollRelease(0);
    if (Ended(UpdateMotion())) {
      // A release is remembered and acted on only when the current motion ends, so a loop is never
      // cut short.
      if (mWorkFlag[0] != 0) {
        SetMotion(14, 1);
        mActStep = 2;
        return;
      }
      SetMotion(14, 10, 19.0f);
      // Cleared before the test below, so GroundMove already stops on the call that restarts the
      // loop.
      mWorkFlag[1] = 0;
    }
    if (mWorkFlag[1] != 0) GroundMove();
    return;
  }
  NeutralOrMove(5);
}

// Id 43: the style rising attack, looping while the window holds, ending in a jump.
void CPlTavre::NunchakuStyleRising() {
  if (mActStep == 0) {
    mWorkYaw[1] = mWorkYaw[0];
    StartHoldWindow(9, Param(0x4f8), Param(0x4fc), Param(0x500));
    StartAirStrike(14, 7, 0x3e4, 0x3e8, 0x3f0, true);
    mWorkFlag[0] = 0;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    PollRelease(0);
    if (Ended(UpdateMotion())) {
      if (mWorkFlag[0] != 0) {
        SetMotion(14, 8);
        // Written when the loop gives way to the closing motion; SetActionJump later carries on
        // with the same value.
        Accel().y = kGravity;
        mActStep = 2;
      } else {
        SetMotion(14, 11, 19.0f);
      }
    } else {
      AirMove(mWorkYaw[1]);
    }
  } else {
    if (Ended(UpdateMotion())) {
      // The action has changed here, so the return keeps the speed and landing checks below from
      // acting on the new one.
      SetActionJump(8, 5, Velocity().y, kGravity);
      return;
    }
    AirMove(mWorkYaw[1]);
  }
  // Runs after either step, also on a call that only changed the motion: a ground speed under 2 is
  // dropped to zero before landing is checked.
  if (mGroundSpeed < 2.0f) ClearSpeed();
  LandingCheck();
}

// Id 44: one ice wave 40 frames after the start, unless the motion ends first.
void CPlTavre::NunchakuStyleIceWave() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x3d8);
    SetMotion(14, 2, -1.0f, 1, 255, 5);
    mWorkCount[0] = 0;
    // The countdown and mActSubStep are set together before CountDownOnce is first called;
    // NunchakuStyleGroundStrike prepares it the same way.
    mWorkTimer[2] = 40.0f;
    mActSubStep = 0;
    mActStep = 1;
    return;
  }
  UpdateTurn();
  if (AtEndElseMove()) {
    SetActionNeutral(10);
    return;
  }
  // The yaw is read when the wave is made, so the turning done up to then decides its direction.
  if (CountDownOnce()) CPl000Shl0c::Create(this, GetBoneMatrix(1), mYaw);
}

// Id 45: two motions; the second puts out its effect 40 frames in.
void CPlTavre::NunchakuStyleGroundStrike() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(14, 3);
    Spark();
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    if (AtEndElseMove()) {
      SetMotion(14, 4, -1.0f, 1, 255, 5);
      mWorkTimer[2] = 40.0f;
      mActSubStep = 0;
      // The step changes with the motion, so the countdown is first polled on the next call and
      // runs only during the second motion.
      mActStep = 2;
    }
    return;
  }
  if (AtEndElseMove()) {
    SetActionNeutral(10);
    return;
  }
  if (CountDownOnce()) ScriptEffect(594, 0, true, 1);
}

// Id 46.
void CPlTavre::NunchakuStyleSpin() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x3dc);
    SetMotion(14, 5, -1.0f, 1, 255, 5);
    EffectOnBone(41, 3, false);
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    if (AtEndElseMove()) {
      SetMotion(14, 6, -1.0f, 1, 255, 5);
      // Raised once, as the second motion starts; the step change below keeps later calls from
      // repeating it.
      gEfcPubStop.RaiseMask(1, 1u << 9);
      mActStep = 2;
    }
    return;
  }
  NeutralOrMove(10);
}
