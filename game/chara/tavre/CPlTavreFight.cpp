// The Fight gauntlets' attacks: their own motion bank 7 (ids 110-122) and the style-0 bank 17
// (ids 123-128). Most ground moves turn a hold at the motion's hold point into a charge whose
// release plays a stronger motion by the charge time (charge time mWorkTimer[1], stage
// mWorkCount[0]); the threshold +0x504 is shared by every charge.
#include "game/chara/shell/CPl000Shl0b.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/effect/CEfc.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CDrawOperate.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Vertical acceleration given to the jump that ends id 126, which starts with no vertical speed of
// its own.
constexpr float kGravity = -1.5f;
constexpr int kFightSoundSet = 4;

bool Ended(int status) { return status == MOTION_STATE_END; }

// The rows of the combo steps 110 to 114.
struct SFightCombo {
  uint8_t first;           // the first motion (also the short release)
  uint32_t turn;           // turn of the start
  uint8_t charge;          // the charge motion, its loop and mid frames
  float loopFrame;
  // On first reaching this frame, the charge motion is set again from the same frame, once per
  // attack.
  float midFrame;
  bool chargeTurning;      // the charge step turns
  bool armed;              // release waits for the charge motion's event 1 (mWorkFlag[0])
  float releaseFrame;
  uint8_t releaseBlend;    // 0: no interpolation
  // Motion released when the charge time has reached the threshold but the charge motion has not
  // yet played to its end; the next field is the one for after that.
  uint8_t charged;
  uint8_t full;
  uint32_t releaseTurn;
  float slideSpeed;        // 0: no slide after the release
};

// Indexed by id - 110, so id 113 reads the row that starts with motion 7. Row 0 has to stay
// unarmed: id 110 keeps its mid-frame mark in mWorkFlag[0], the flag an armed row uses for event
// 1.
constexpr SFightCombo kCombo[5] = {
    {3, 0x234, 24, 94.0f, 50.0f, true, false, 8.0f, 5, 41, 42, 0x24c, 6.5475f},
    {4, 0x238, 25, 115.0f, 70.0f, true, true, 29.0f, 5, 43, 44, 0x250, 9.3941f},
    {5, 0x23c, 34, 144.0f, 100.0f, false, true, 64.0f, 0, 45, 46, 0x254, 0.0f},
    {7, 0x244, 27, 158.0f, 110.0f, true, true, 84.0f, 0, 47, 48, 0x25c, 0.0f},
    {9, 0x248, 28, 253.0f, 180.0f, true, true, 154.0f, 0, 49, 50, 0x260, 0.0f},
};

bool AutomaticOn() { return gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) == 1; }

}  // namespace

// Time is tested before stage, and a time equal to the threshold already counts as charged. With
// id 110's row (3, 41, 42), a time below the threshold gives 3, a time at or above it gives 41 in
// stage 0 and 42 in any other stage.
uint8_t CPlTavre::ChargeRelease(uint8_t shortMotion, uint8_t charged, uint8_t full) const {
  if (mWorkTimer[1] < Param(0x504)) return shortMotion;
  return mWorkCount[0] == 0 ? charged : full;
}

// Ids 110 to 114: combo steps that can be held into a charge.
void CPlTavre::FightCombo() {
  const int id = static_cast<uint8_t>(mAttackId);
  // The id must be 110 to 114, as nothing here checks the index against the table.
  const SFightCombo& row = kCombo[id - 110];
  const bool third = id == 113;
  // Id 113's trigger: bit 19 of word 1, the split copy bit 22 of its own word 0.
  const auto trigger113 = [this] {
    if (IsSplitPlayer()) {
      gEfcPubStop.RaiseMask(3, 1u << 22);
    } else {
      gEfcPubStop.RaiseMask(1, 1u << 19);
    }
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      if (id == 110) mWorkYaw[0] = mYaw;
      Turn(row.turn);
      if (id == 110) {
        // Each branch clears the flag its own charge step uses as the mid-frame mark: 0 for id
        // 110, 1 for the others.
        SetMotion(7, row.first, -1.0f, 1, 255, 3);
        mWorkFlag[0] = 0;
      } else {
        SetMotion(7, row.first);
        mWorkFlag[1] = 0;
        if (third) mWorkFlag[2] = 0;
      }
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      // The end result is held back until after the effect test, so an update that passes frame 76
      // and also ends the motion still makes the effect.
      const bool ended = Ended(UpdateMotion());
      if (third && mWorkFlag[2] == 0 && GetMotionFrame(1) >= 76.0f) {
        EffectOnBone(EffectNo(51, 118), 1, false);
        mWorkFlag[2] = 1;
      }
      if (ended) {
        // Id 113 has a closing motion of its own, which the last step plays out; the other ids go
        // straight to neutral.
        if (third) {
          SetMotion(7, 8);
          trigger113();
          mActStep = 4;
        } else {
          SetActionNeutral(5);
        }
        return;
      }
      // Holding matters only while event 1 is up. A press kept past that point lets the normal
      // motion run to its end.
      if (Event(1) && HeldAttack()) {
        SetMotion(7, row.charge, -1.0f, 1, 255, 3);
        // ChargeRelease reads both values, so a charge has to start with them at zero.
        mWorkTimer[1] = 0.0f;
        mWorkCount[0] = 0;
        if (row.armed) mWorkFlag[0] = 0;
        if (third) trigger113();
        mActStep = 2;
        return;
      }
      GroundMove();
      return;
    }
    case 2: {
      if (row.chargeTurning) UpdateTurn();
      // Adding the time rate makes the charge time follow the game speed rather than the number of
      // updates.
      mWorkTimer[1] += TimeRate();
      // Playing the charge motion to its end once marks the full stage; from then on it loops from
      // loopFrame, which is 94 for id 110.
      if (Ended(UpdateMotion())) {
        SetMotion(7, row.charge, row.loopFrame);
        mWorkCount[0] = 1;
      }
      // Without this mark the test below would set the motion back to midFrame on each update from
      // there on, and the motion would never reach its end.
      uint8_t& midDone = mWorkFlag[id == 110 ? 0 : 1];
      if (midDone == 0 && GetMotionFrame(1) >= row.midFrame) {
        SetMotion(7, row.charge, row.midFrame);
        midDone = 1;
      }
      // The event is remembered, so a button let go before it releases the charge as soon as it
      // comes, and one let go later releases at once.
      if (row.armed && Event(1)) mWorkFlag[0] = 1;
      if ((row.armed && mWorkFlag[0] == 0) || HeldAttack()) return;
      // The short release is the combo step's own first motion, entered part way in at
      // releaseFrame so that its start is not played a second time.
      const uint8_t motion = ChargeRelease(row.first, row.charged, row.full);
      if (row.releaseBlend != 0) {
        SetMotion(7, motion, row.releaseFrame, 1, 255, row.releaseBlend);
      } else {
        SetMotion(7, motion, row.releaseFrame);
      }
      if (row.slideSpeed > 0.0f) {
        // Rows with a slide speed move along the yaw for this time before the motion's own
        // movement takes over.
        mWorkTimer[0] = 5.0f;
        SetSpeed(row.slideSpeed, 0.0f);
      } else {
        mWorkFlag[0] = 0;
      }
      Turn(row.releaseTurn);
      // The release enters at frame 84, already past the frame 76 at which step 1 makes this
      // effect, and step 3 has no frame test, so it is made here.
      if (third) EffectOnBone(EffectNo(51, 118), 1, false);
      mActStep = 3;
      return;
    }
    case 3:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        if (third) {
          SetMotion(7, 8);
          trigger113();
          mActStep = 4;
        } else {
          SetActionNeutral(5);
        }
        return;
      }
      if (row.slideSpeed > 0.0f) {
        // From 5 at a time rate of 1 the timer reads 4, 3, 2, 1 and 0: four updates slide, and the
        // fifth goes over to GroundMove.
        mWorkTimer[0] -= TimeRate();
        if (mWorkTimer[0] > 0.0f) {
          MoveAlongYaw(mYaw);
        } else {
          GroundMove();
        }
        return;
      }
      PausedMove(0);
      return;
    default:
      // Reached by id 113 alone, for its closing motion 8.
      SingleStep(5);
      return;
  }
}

// Id 115: the finisher loops while the window holds.
void CPlTavre::FightComboFinish() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x264);
    SetMotion(7, 10);
    StartHoldWindow(12, Param(0x268), Param(0x26c), Param(0x270));
    // Flag 0 is the release mark that ends the loop; flag 1 asks for one update without movement
    // after a restart.
    mWorkFlag[0] = mWorkFlag[1] = 0;
    EffectOnBone(EffectNo(52, 119), 1, false);
    Spark();
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    UpdateTurn();
    PollRelease(0);
    if (Ended(UpdateMotion())) {
      // The release is looked at only when the motion ends, so letting go in mid-motion still
      // plays the current round out.
      if (mWorkFlag[0] != 0) {
        SetMotion(7, 11);
        if (IsSplitPlayer()) {
          gEfcPubStop.RaiseMask(3, 1u << 23);
        } else {
          gEfcPubStop.RaiseMask(1, 1u << 20);
        }
        // Delay of the ground effect, counted from the start of motion 11.
        mWorkTimer[0] = 17.0f;
        mWorkFlag[2] = 0;
        mActStep = 2;
      } else {
        SetMotion(7, 40, 232.0f);
        // Here 1 means skip the next move, the reverse of flag 1 in the dash kick, where 0 skips
        // it.
        mWorkFlag[1] = 1;
      }
      return;
    }
    if (mWorkFlag[1] != 0) {
      mWorkFlag[1] = 0;
    } else {
      GroundMove();
    }
    return;
  }
  if (Ended(UpdateMotion())) {
    SetActionNeutral(5);
    return;
  }
  mWorkTimer[0] -= TimeRate();
  // At a time rate of 1 the effect comes on the 17th update of this step, and flag 2 keeps it from
  // being made again. If the motion ends first, there is no effect.
  if (mWorkFlag[2] == 0 && mWorkTimer[0] <= 0.0f) {
    CEffectBase::Create(3, 898, GetBoneMatrix(1), 8);
    mWorkFlag[2] = 1;
  }
  GroundMove();
}

// Ids 117 and 118: the charged rising attack; its release sets the rise level that ids 119 and
// 120 read. Id 118 can chain into id 119.
void CPlTavre::FightRisingCharge() {
  const bool chains = static_cast<uint8_t>(mAttackId) == 118;
  const auto trigger = [this] {
    if (IsSplitPlayer()) {
      gEfcPubStop.RaiseMask(3, 1u << 19);
    } else {
      gEfcPubStop.RaiseMask(1, 1u << 15);
    }
  };
  // Runs the kick in the same update, so no update passes between the two attacks. The callers
  // return right after it, because the step variables then belong to the kick.
  const auto chainToKick = [this, &trigger] {
    trigger();
    ChainAttack(119, 0, -1);
    FightRisingKick();
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x274);
      SetMotion(7, 14, -1.0f, 1, 255, 3);
      mWorkTimer[0] = 23.0f;
      // A release below the charge threshold, or no charge at all, leaves this at 0, and the kick
      // then does its plain lift-off unless an automatic request is waiting.
      mFightRiseLevel = 0;
      mActSubStep = 0;
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      if (mActSubStep == 0) {
        // The test is for below zero, so at a time rate of 1 a timer of 23 fires on the 24th
        // update.
        mWorkTimer[0] -= TimeRate();
        if (mWorkTimer[0] < 0.0f) {
          EffectOnBone(EffectNo(47, 115), 1, false);
          mActSubStep = 1;
        }
      }
      if (Ended(UpdateMotion())) {
        trigger();
        SetActionNeutral(5);
        return;
      }
      // In automatic mode a waiting follow-up shuts out the charge and, for id 118, stands in for
      // the held button at event 2.
      const bool requested = AutomaticOn() && mFollowUpKind != 0;
      // The charge is tested before the chain, so a button held at event 1 charges first and can
      // chain only after the release.
      if (Event(1) && !requested && HeldAttack()) {
        SetMotion(7, 29, -1.0f, 1, 255, 3);
        trigger();
        mWorkTimer[1] = 0.0f;
        mWorkFlag[2] = mWorkFlag[1] = 0;
        mActStep = 2;
        return;
      }
      if (chains && Event(2) && (HeldAttack() || requested)) {
        mFollowUpId = 119;
        chainToKick();
        return;
      }
      GroundMove();
      return;
    }
    case 2:
      UpdateTurn();
      mWorkTimer[1] += TimeRate();
      // Flag 2 plays the part that mWorkCount[0] has in the other charges: it is set once the
      // charge motion has reached its end.
      if (Ended(UpdateMotion())) {
        SetMotion(7, 29, 99.0f);
        mWorkFlag[2] = 1;
      }
      if (Event(1)) mWorkFlag[1] = 1;
      if (mWorkFlag[1] == 0 || HeldAttack()) return;
      // The same choice as in ChargeRelease, written out because the rise level has to be set
      // along with the motion: level 0 below the threshold, 1 above it before the loop, 2 after
      // it.
      if (mWorkTimer[1] < Param(0x504)) {
        SetMotion(7, 14, 23.0f);
      } else if (mWorkFlag[2] == 0) {
        SetMotion(7, 51, 23.0f);
        mFightRiseLevel = 1;
      } else {
        SetMotion(7, 52, 23.0f);
        mFightRiseLevel = 2;
      }
      mWorkFlag[0] = 0;
      // The release motion enters at frame 23, the delay that the timer of step 1 waits for, so
      // the effect is made at once.
      EffectOnBone(EffectNo(47, 115), 1, false);
      Turn(0x278);
      mActStep = 3;
      return;
    default:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        trigger();
        SetActionNeutral(5);
        return;
      }
      // The automatic request is not looked at here: after a charge, the button has to be held
      // again or still at event 2.
      if (chains && Event(2) && HeldAttack()) {
        chainToKick();
        return;
      }
      PausedMove(0);
      return;
  }
}

// Id 119: the rising kick; with a rise level (or the automatic request of kind 2) it goes on
// into the air kick.
void CPlTavre::FightRisingKick() {
  const auto trigger = [this] {
    if (IsSplitPlayer()) {
      gEfcPubStop.RaiseMask(3, 1u << 20);
    } else {
      gEfcPubStop.RaiseMask(1, 1u << 16);
    }
  };
  switch (mActStep) {
    case 0:
      SetMotion(7, 15);
      mWorkYaw[0] = mYaw;
      EffectOnBone(EffectNo(48, 116), 1, false);
      mActStep = 1;
      return;
    case 1:
      UpdateMotion();
      // Tested before event 1, so the air kick wins over the plain lift-off. The rise level waits
      // for event 2, while the automatic request does not.
      if ((Event(2) && mFightRiseLevel != 0) || (AutomaticOn() && mFollowUpKind == 2)) {
        trigger();
        ChainAttack(120, 0, -1);
        // This way goes round LiftOff, and FightAirKick does not set the air state itself, so it
        // has to be set before the call.
        SetStateFlag(PL_STATE_AIR);
        ClearStateFlag(PL_STATE_GROUND);
        SetAirActionCount(0);
        FightAirKick();
        return;
      }
      if (Event(1)) {
        LiftOff(Param(0x27c), Param(0x280));
        mActStep = 2;
        return;
      }
      GroundMove();
      return;
    default:
      // Landing is tested before the move and the motion, so an update that lands does neither.
      if (LandingCheck()) return;
      AirMove(mWorkYaw[0]);
      if (Ended(UpdateMotion())) {
        trigger();
        // The jump takes over the current vertical velocity and acceleration, so the arc goes on
        // without a break.
        SetActionJump(8, 10, Velocity().y, Accel().y);
      }
      return;
  }
}

// Id 120: the air kick; level 1 strikes once, any other level three more times.
void CPlTavre::FightAirKick() {
  switch (mActStep) {
    case 0:
      mWorkYaw[0] = mYaw;
      if (mFightRiseLevel == 1) {
        SetMotion(7, 16);
        mWorkCount[0] = 0;
        SetVelocity(1, Param(0x534), Param(0x538));
      } else {
        // Level 0 also comes here when the automatic request led to the kick. Motion 58 plays
        // once, then motion 60 three times as the count goes 3, 2, 1, 0, and at -1 the closing
        // motion 17 starts.
        SetMotion(7, 58);
        mWorkCount[0] = 3;
        SetVelocity(1, Param(0x544), Param(0x548));
      }
      ClearVelocityXZ();
      ClearSpeed();
      EffectOnBone(EffectNo(60, 123), 1, false);
      mActStep = 1;
      return;
    case 1:
      // AirMove is called only while rising, so this step adds no fall: the player stays at the
      // top until the last strike ends, and the next step brings him down.
      if (Velocity().y > 0.0f) AirMove(mYaw);
      if (Ended(UpdateMotion())) {
        --mWorkCount[0];
        // The count must be signed: level 1 starts at 0 and leaves the loop on its first end, at
        // -1.
        if (mWorkCount[0] < 0) {
          SetMotion(7, 17);
          if (IsSplitPlayer()) {
            gEfcPubStop.RaiseMask(3, 1u << 27);
          } else {
            gEfcPubStop.RaiseMask(1, 1u << 28);
          }
          mActStep = 2;
        } else {
          SetMotion(7, 60, 45.0f);
        }
      }
      return;
    default:
      if (LandingCheck()) return;
      AirMove(mYaw);
      if (Ended(UpdateMotion())) SetActionJump(8, 5, Velocity().y, Accel().y);
      return;
  }
}

// Ids 121 and 122: the dash toward the target, which can be held into a charge first.
void CPlTavre::FightDashKick() {
  const bool second = static_cast<uint8_t>(mAttackId) == 122;
  const float time = Param(second ? 0x520 : 0x518);
  const float distance = Param(second ? 0x524 : 0x51c);
  // Speed that covers the distance in the given time, so 300 over 10 would give 30. A time of 0
  // gives no speed instead of a division by zero.
  const float speed = time != 0.0f ? distance / time : 0.0f;
  const float d = TargetDistance();
  const float near = Param(0x514);
  // The steps that fall on their own: y by the vertical velocity, then the velocity by gravity.
  const auto fall = [this] {
    const float rate = TimeRate();
    // The position uses the velocity from before this update's gravity, so the order of these two
    // lines affects the height.
    mPos.y += Velocity().y * rate;
    Velocity().y += Accel().y * rate;
  };
  const auto trigger = [this] {
    if (IsSplitPlayer()) {
      gEfcPubStop.RaiseMask(3, 1u << 31);
    } else {
      gEfcPubStop.RaiseMask(2, 1u << 24);
    }
  };
  const auto dashStart = [&] {
    // Travel time left; step 3 counts it down and ends the dash below zero.
    mWorkTimer[0] = time;
    SetSpeed(speed, 0.0f);
    EffectOnBone(EffectNo(88, 127), 1, false);
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x50c);
      SetMotion(7, 30);
      mWorkYaw[0] = mYaw;
      mWorkFlag[0] = 0;
      // At 1, step 3 moves from its first update; a released charge sets it to 0 to leave out one
      // move.
      mWorkFlag[1] = 1;
      mWorkTimer[1] = 0.0f;
      mWorkCount[0] = 0;
      SetVelocity(1, -7.0f, 0.0f);
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      // No charge was made, so the charge time is still 0 and the dash starts motion 31 from its
      // beginning with no wait for the turn.
      if (Ended(UpdateMotion())) {
        SetMotion(7, 31);
        dashStart();
        gMseGrm.PlaySlotSe3d(16, mPos, kFightSoundSet);
        gMseGrm.PlaySe3d(1, 42, mPos, 0, 0, 0);
        StartTurn(3641, 0.0f, false, false);
        mWorkTimer[2] = 0.0f;
        mActStep = 3;
        break;
      }
      if (Event(1) && HeldAttack()) {
        SetMotion(7, 33);
        mActStep = 2;
      }
      // Within the near distance both the advance and the fall stop, while the motion goes on.
      if (d > near) {
        GroundMove();
        fall();
      }
      break;
    case 2:
      if (Ended(UpdateMotion())) {
        SetMotion(7, 33, 81.0f);
        mWorkCount[0] = 1;
      }
      mWorkTimer[1] += TimeRate();
      // Unlike the combo charges, this one waits for no event: the first update without the button
      // releases it. Breaking instead of returning keeps the drop test at the end running during
      // the charge.
      if (HeldAttack()) break;
      dashStart();
      gMseGrm.PlaySlotSe3d(16, mPos, kFightSoundSet);
      if (mWorkCount[0] == 0) {
        gMseGrm.PlaySe3d(1, 42, mPos, 0, 0, 0);
      } else {
        gMseGrm.PlaySlotSe3d(26, mPos, kFightSoundSet);
      }
      SetMotion(7, 31, 6.0f);
      mWorkFlag[1] = 0;
      // A full charge may turn toward the target for up to this time before it moves; a shorter
      // one gets 0 and leaves at once.
      mWorkTimer[2] = mWorkCount[0] != 0 ? Param(0x6a0) : 0.0f;
      StartTurn(3641, mWorkTimer[2], false, false);
      mWorkYaw[0] = mYaw;
      mActStep = 3;
      break;
    case 3: {
      mWorkTimer[2] -= TimeRate();
      UpdateMotion();
      // UpdateTurn stands first so that it runs on each update. The dash holds still until the
      // turn reports true or the wait runs out.
      if (!UpdateTurn() && mWorkTimer[2] > 0.0f) break;
      // Read before this update's move, so it is the collision correction left by earlier
      // movement; a large one ends the dash.
      const float pushBack = PushBack();
      if (mWorkFlag[1] != 0) {
        MoveOnFloor(mYaw);
        fall();
      }
      mWorkFlag[1] = 1;
      mWorkTimer[0] -= TimeRate();
      if (mWorkTimer[0] < 0.0f || pushBack > Param(0x510) || d < near) {
        // The row is chosen by the id and the column by the charge: a full charge of id 122 plays
        // 57, an uncharged id 121 plays 32.
        static constexpr uint8_t kFinish[2][3] = {{32, 53, 54}, {55, 56, 57}};
        const uint8_t* finish = kFinish[second ? 1 : 0];
        SetMotion(7, ChargeRelease(finish[0], finish[1], finish[2]));
        trigger();
        mActStep = 4;
      }
      break;
    }
    default:
      GroundMove();
      fall();
      if (Ended(UpdateMotion())) {
        trigger();
        SetActionNeutral(10);
        return;
      }
      // From this event of the finishing motion on, the drop test is off; step 4 cannot arm it
      // again.
      if (Event(1)) mWorkFlag[0] = 0;
      break;
  }
  // The drop test may chain only out of an attack, so it is left out if a step has changed the
  // action.
  if (mAction != eActAttack) return;
  if (Event(2) && mActStep < 4) mWorkFlag[0] = 1;
  // With a drop ahead the dash becomes attack id 9 and runs its fall step within the same update.
  if (mWorkFlag[0] != 0 && CheckDropAhead(mYaw, true)) {
    ChainAttack(9, -1, -1);
    SwordLungeFall();
  }
}

// Id 123: the style blast; a charge raises its level.
void CPlTavre::FightStyleBlast() {
  const auto blast = [this](int level) {
    CPl000Shl0b::Create(this, GetBoneMatrix(13), mYaw, static_cast<int8_t>(level));
    gEfcPubStop.RaiseMask(1, 1u << 18);
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x28c);
      SetMotion(17, 0, -1.0f, 1, 255, 3);
      EffectOnBone(50, 13, false);
      mWorkCount[0] = 0;
      mWorkTimer[1] = 0.0f;
      mActSubStep = 0;
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        gEfcPubStop.RaiseMask(1, 1u << 18);
        SetActionNeutral(5);
        return;
      }
      // The style attacks 123 and 124 charge on Circle itself, not through HeldAttack.
      if (Event(1) && IsHeld(PAD_CIRCLE)) {
        SetMotion(17, 8, -1.0f, 1, 255, 3);
        mWorkFlag[0] = 0;
        mActStep = 2;
        return;
      }
      // One blast per motion: the event byte stays up for the frames it covers.
      if (Event(2) && mActSubStep == 0) {
        blast(0);
        mActSubStep = 1;
      }
      GroundMove();
      return;
    case 2:
      if (Ended(UpdateMotion())) {
        SetMotion(17, 8, 96.0f);
        // Reaching the end of the charge motion gives level 2 whatever the charge time is.
        mWorkCount[0] = 2;
      }
      mWorkTimer[1] += TimeRate();
      if (Event(1)) mWorkFlag[0] = 1;
      if (mWorkFlag[0] == 0 || IsHeld(PAD_CIRCLE)) return;
      SetMotion(17, 0, 25.0f, 1, 255, 5);
      // Level 1 needs a time above the threshold and no finished loop; the test on 0 keeps a level
      // 2 from being lowered.
      if (mWorkTimer[1] > Param(0x504) && mWorkCount[0] == 0) mWorkCount[0] = 1;
      // Opens the once-per-motion lock again, so the released motion can make its own blast.
      mActSubStep = 0;
      mActStep = 3;
      return;
    default:
      if (Ended(UpdateMotion())) {
        gEfcPubStop.RaiseMask(1, 1u << 18);
        SetActionNeutral(5);
        return;
      }
      if (Event(2) && mActSubStep == 0) {
        blast(mWorkCount[0]);
        mActSubStep = 1;
      }
      GroundMove();
      return;
  }
}

// Id 124: the style rush; a charge picks the release motion.
void CPlTavre::FightStyleRush() {
  // Makes the effect once when mWorkTimer[2] runs below zero. Each user sets the timer and clears
  // mActSubStep first.
  const auto flash = [this] {
    if (mActSubStep != 0) return;
    mWorkTimer[2] -= TimeRate();
    if (mWorkTimer[2] < 0.0f) {
      EffectOnBone(18, 13, true);
      mActSubStep = 1;
    }
  };
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(0x290);
      SetMotion(17, 1, -1.0f, 1, 255, 3);
      mWorkTimer[1] = 0.0f;
      mWorkCount[0] = 0;
      mActSubStep = 0;
      mWorkTimer[2] = 35.0f;
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      flash();
      if (Ended(UpdateMotion())) {
        gEfcPubStop.RaiseMask(0, 1u << 18);
        SetActionNeutral(5);
        return;
      }
      if (Event(1) && IsHeld(PAD_CIRCLE)) {
        SetMotion(17, 9, -1.0f, 1, 255, 3);
        mWorkFlag[0] = 0;
        mActStep = 2;
        gEfcPubStop.RaiseMask(0, 1u << 18);
        return;
      }
      GroundMove();
      return;
    case 2:
      mWorkTimer[1] += TimeRate();
      if (Ended(UpdateMotion())) {
        SetMotion(17, 9, 108.0f);
        // ChargeRelease only tells zero from non-zero, so 2 here picks the full motion just as 1
        // does in the combo.
        mWorkCount[0] = 2;
      }
      if (Event(1)) mWorkFlag[0] = 1;
      if (mWorkFlag[0] == 0 || IsHeld(PAD_CIRCLE)) return;
      SetMotion(17, ChargeRelease(1, 10, 11), 28.0f);
      mActSubStep = 0;
      // The release enters at frame 28, and 28 + 7 = 35 puts the effect at the same place in the
      // motion as the uncharged delay of 35.
      mWorkTimer[2] = 7.0f;
      mActStep = 3;
      return;
    default:
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        gEfcPubStop.RaiseMask(0, 1u << 18);
        return;
      }
      flash();
      GroundMove();
      return;
  }
}

// Id 125: the strike that falls to the ground; its effect stays where it was made.
void CPlTavre::FightStyleAirStrike() {
  switch (mActStep) {
    case 0:
      // Saved before the turn, so the flight keeps its first direction while the body turns.
      mWorkYaw[0] = mYaw;
      Turn(0x294);
      SetMotion(17, 2);
      SetVelocity(1, Param(0x298), Param(0x29c));
      ClearSpeed();
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      AirMove(mWorkYaw[0]);
      UpdateMotion();
      // The event switches from the opening velocity to that of the descent and adds forward
      // speed.
      if (Event(1)) {
        SetVelocity(1, Param(0x2a0), Param(0x2a4));
        SetSpeed(Param(0x2a8), 0.0f);
        mActStep = 2;
      }
      return;
    case 2:
      UpdateMotion();
      // The ground is tested with the vertical velocity before moving, so the update that finds it
      // lands without another move.
      if (!CheckGround(Velocity().y)) {
        AirMove(mWorkYaw[0]);
        return;
      }
      SetMotion(17, 1, 29.0f);
      ClearStateFlag(PL_STATE_AIR);
      SetStateFlag(PL_STATE_GROUND);
      SetActionAttr(1);
      mActSubStep = 0;
      // Landing enters the rush's motion 1 at frame 29, and 29 + 6 = 35 again matches the rush's
      // effect time.
      mWorkTimer[2] = 6.0f;
      mActStep = 3;
      return;
    default:
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        gEfcPubStop.RaiseMask(0, 1u << 18);
        gEfcPubStop.RaiseMask(1, 1u << 24);
        return;
      }
      if (mActSubStep == 0) {
        mWorkTimer[2] -= TimeRate();
        if (mWorkTimer[2] < 0.0f) {
          const FMATRIX* bone = GetBoneMatrix(13);
          // The index goes 0, 1, 0, so a new effect leaves the matrix of the one before it
          // untouched. The effect gets the slot instead of the live bone, which is why it stays in
          // place.
          mMatrixRingIndex = static_cast<uint8_t>((mMatrixRingIndex + 1) & 1);
          FMATRIX& slot = mMatrixRing[mMatrixRingIndex];
          if (bone != nullptr) slot = *bone;
          EfcCreateEx(18, &slot, &mLight, this);
          mActSubStep = 1;
        }
      }
      GroundMove();
      return;
  }
}

// Id 126: the air attack looping while the window holds.
void CPlTavre::FightStyleDive() {
  switch (mActStep) {
    case 0:
      SetMotion(17, 4);
      SetVelocity(1, Param(0x4c0), Param(0x4c4));
      SetSpeed(Param(0x4c8), Param(0x4cc));
      StartHoldWindow(18, Param(0x4d0), Param(0x4d4), Param(0x4d8));
      mWorkYaw[0] = mYaw;
      mWorkFlag[0] = 0;
      Spark();
      EffectOnBone(57, 1, false);
      mActStep = 1;
      return;
    case 1:
      PollRelease(0);
      if (Ended(UpdateMotion())) {
        // Without a release the motion starts over from its beginning; the end of a round is the
        // only point where the loop can be left.
        if (mWorkFlag[0] != 0) {
          SetMotion(17, 5);
          mActStep = 2;
        } else {
          SetMotion(17, 4);
        }
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        gEfcPubStop.RaiseMask(1, 1u << 25);
        // The velocity of the dive is dropped: the jump starts from 0 and falls by gravity alone.
        SetActionJump(8, 5, 0.0f, kGravity);
        return;
      }
      break;
  }
  // Shared by the loop and its closing motion, so the player can land during either of them.
  if (LandingCheck()) return;
  AirMove(mWorkYaw[0]);
}

// Id 127: the air attack ending in a jump.
void CPlTavre::FightStyleAirRise() {
  if (mActStep == 0) {
    // Travel keeps the yaw left by the move before, while the body turns toward the target.
    mWorkYaw[1] = mWorkYaw[0];
    StartTurnToTarget(3641, Param(0x2b8), 2);
    SetMotion(17, 6, -1.0f, 1, 255, 5);
    SetVelocity(1, Param(0x2bc), Param(0x2c0));
    SetSpeed(Param(0x2c4), Param(0x2c8));
    AirMove(mWorkYaw[1]);
    mActStep = 1;
    return;
  }
  AirStrikeStep(5, mWorkYaw[1], 2.0f);
}

// Id 128: a strike that, once it has hit, goes on into the air and lands in a jump.
void CPlTavre::FightStyleAirDive() {
  if (mActStep == 0) {
    SetActionAttr(1);
    Turn(0x2ac);
    SetMotion(17, 3);
    // A hit left over from an earlier attack would otherwise let the strike go into the air
    // without hitting.
    mAttackHitFlag = 0;
    mWorkFlag[0] = 0;
    EffectOnBone(43, 1, false);
    mActStep = 1;
    return;
  }
  // Runs for both steps, so the turn begun at the change into the air also goes on there.
  UpdateTurn();
  if (mActStep == 1) {
    if (Ended(UpdateMotion())) {
      gEfcPubStop.RaiseMask(1, 1u << 11);
      SetActionNeutral(5);
      return;
    }
    // Flag 0 limits this restart to one; without it the motion would be set back to frame 80 on
    // each update and never end.
    if (mWorkFlag[0] == 0 && GetMotionFrame(1) >= 80.0f) {
      SetMotion(17, 3, 80.0f);
      mWorkFlag[0] = 1;
    }
    // Needs both a hit and at least one of the low four trigger bits; until then the strike goes
    // on along the ground.
    if ((mTrigger2 & 0x0F) != 0 && mAttackHitFlag != 0) {
      SetMotion(17, 7);
      ClearVelocityXZ();
      SetVelocity(1, Param(0x2b0), Param(0x2b4));
      ClearSpeed();
      Turn(0x4bc);
      mWorkYaw[0] = mYaw;
      // Takes back the ground setup of step 0 before the states change over, since from here on
      // the move flies and has to test for landing.
      ClearActionAttr(1);
      SetStateFlag(PL_STATE_AIR);
      ClearStateFlag(PL_STATE_GROUND);
      SetAirActionCount(0);
      gEfcPubStop.RaiseMask(1, 1u << 11);
      EffectOnBone(44, 1, false);
      mActStep = 2;
      return;
    }
    GroundMove();
    return;
  }
  if (LandingCheck()) return;
  AirMove(mWorkYaw[0]);
  if (Ended(UpdateMotion())) {
    gEfcPubStop.RaiseMask(1, 1u << 12);
    SetActionJump(8, 5, Velocity().y, Accel().y);
  }
}
