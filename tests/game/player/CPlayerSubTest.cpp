/*
 * Drives a player's smaller routines directly: movement under gravity, stick reading and turning,
 * vibration, shadow modes, draw effects, weapon slots, style experience, wall requests and the
 * interact button. A test writes the player's fields, calls a routine and reads the fields back.
 * Values carry over from one step to the next within a test, so moving a step changes what the
 * later ones expect. Refused input is checked through AssertRecorder, which collects the reports
 * made while it is alive. The split test runs in a room of its own, because it needs a character
 * that can start and end a split.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/item/ItemGetQueue.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/item/CItemGet.h"
#include "game/player/CPlayer.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/KernelCConfigData.h"
#include "low/Vu0.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/StatusRecord.h"
#include "rigs/EffectEnv.h"
#include "rigs/GameHeaps.h"
#include "rigs/ScriptedPad.h"

namespace {

// Gives a test the room's fake player with parameter data attached. The work rate, the
// configuration and the pad actuator are globals, so SetUp puts them back to defaults:
// PadVibrationRows, for one, switches the vibration option off and leaves it so.
class CPlayerSubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    CPad::SetActuator(0, 0, 0, 0);
    data_.Give(&player_);
  }
  void TearDown() override {
    CPad::SetActuator(0, 0, 0, 0);
    // The works a test made (the blob shadow) end with it.
    rigs::EffectEnv::EndAllWorks();
  }

  // The order of these members matters: player_ is bound to the player inside room_, so room_ has
  // to be built first.
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerSubTest, GravityStepsAndTheFallLimit) {
  player_.mPos = FVECTOR{0.0f, 100.0f, 0.0f, 1.0f};
  player_.mGroundSpeed = 4.0f;
  player_.mGroundAccel = 1.0f;
  player_.Velocity().y = -60.0f;
  player_.Accel().y = -100.0f;
  player_.mSpeed = 0.5f;  // the time rate
  // The position moves by the old speeds, before acceleration is added. Yaw 0x4000 is a quarter
  // turn, so the step goes along +x: 4 x 2 x 0.5 = 4. The height ignores the scale: 100 - 60 x 0.5
  // = 70. Then the ground speed becomes 4 + 1 x 0.5 = 4.5, and the fall speed would be -60 - 100 x
  // 0.5 = -110 but stops at -70.
  player_.MoveWithGravity(0x4000, 2.0f);
  EXPECT_FLOAT_EQ(player_.mPos.x, 4.0f) << "speed x scale x rate along the yaw";
  EXPECT_NEAR(player_.mPos.z, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(player_.mPos.y, 70.0f);
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 4.5f);
  EXPECT_EQ(player_.Velocity().y, -70.0f) << "never below -70";
  // MoveAlongYaw adds the whole gravity, with no floor.
  player_.MoveAlongYaw(0);
  // The time rate is still 0.5 here, yet the full -100 goes in: -70 - 100 = -170.
  EXPECT_EQ(player_.Velocity().y, -170.0f);
  player_.Velocity().y = 10.0f;
  player_.Accel().y = 2.0f;
  // The second argument caps the vertical speed: 10 plus the acceleration passes 10.5 and is held
  // there. The ground speed ends at the third argument.
  player_.MoveWithGravityClamp(0, 10.5f, 3.0f);
  EXPECT_EQ(player_.Velocity().y, 10.5f);
  EXPECT_EQ(player_.mGroundSpeed, 3.0f);
}

TEST_F(CPlayerSubTest, StickStatesYawsAndTurns) {
  const struct Case {
    uint16_t power;
    // The values lie on both sides of the two thresholds: up to 52 is the dead zone (2), 53 to 112
    // a partial tilt (0), from 113 a full tilt (1).
    int state;
  } cases[] = {{0, 2}, {52, 2}, {53, 0}, {112, 0}, {113, 1}, {127, 1}};
  for (const Case& c : cases) {
    player_.mInput.mStickPower[1] = c.power;
    EXPECT_EQ(player_.GetStickState(), c.state) << c.power;
  }
  player_.mInput.mStickAngle[1] = 0x1000;
  player_.mCameraYaw = 0x2000;
  // The stick's yaw is its angle plus the camera's yaw plus a half turn: 0x1000 + 0x2000 + 0x8000
  // = 0xB000, negative as a signed 16-bit value. The delta is taken from the body's yaw: 0xB000 -
  // 0xA000 = 0x1000.
  EXPECT_EQ(player_.GetStickYaw(), static_cast<int16_t>(0xB000));
  player_.mYaw = static_cast<int16_t>(0xA000);
  EXPECT_EQ(player_.GetStickYawDelta(), 0x1000);

  player_.mTurnTimer = 0.0f;
  player_.mTurnSpeed = 100;
  player_.mYaw = 0;
  player_.mTargetYaw = 1000;
  // True means the turn is over, not that the target was reached: with the timer at 0 the yaw
  // stays at 0, 1000 units short.
  EXPECT_TRUE(player_.UpdateTurn()) << "a timer at 0 has ended";
  EXPECT_EQ(player_.mYaw, 0);
  player_.mTurnTimer = 10.0f;
  EXPECT_FALSE(player_.UpdateTurn());
  EXPECT_EQ(player_.mYaw, 100);
  // A step larger than the 900 units left lands on the target instead of passing it.
  player_.mTurnSpeed = 2000;
  EXPECT_TRUE(player_.UpdateTurn()) << "reached";
  EXPECT_EQ(player_.mYaw, 1000);

  int16_t angle = 0;
  int16_t remaining = -3000;
  player_.mSpeed = 1.5f;
  // The step is scaled by the time rate, 910 x 1.5 = 1365, and takes its sign from what remains.
  // The same amount goes off the remainder: -3000 + 1365 = -1635.
  player_.TurnStep(&angle, &remaining, 910);
  EXPECT_EQ(angle, -1365);
  EXPECT_EQ(remaining, -1635);
}

TEST_F(CPlayerSubTest, SteeringByTheStickWalksOrRunsAlongATurningMoveYaw) {
  // In this row 3 is the walking speed, 9 the running speed and 1000 the turn step. SetUp handed
  // the data over before the row was written, so it is given again.
  data_.Move(0, {3.0f, 9.0f, 0.0f, 8.0f, 6.0f, 4.0f}, 1000);
  data_.Give(&player_);
  player_.mCameraYaw = 0;
  // Reading the stick adds a half turn, so that half turn is taken off here. With the camera at 0
  // the stick's yaw comes out as 0x4000.
  player_.mInput.mStickAngle[1] = static_cast<uint16_t>(0x4000 - 0x8000);  // toward +x
  player_.mPos = FVECTOR{0.0f, 100.0f, 0.0f, 1.0f};
  player_.mWorkYaw[0] = 0;
  player_.mYaw = 0;
  player_.Accel().y = -1.0f;

  // Not even gravity runs in the dead zone. The fall speed of -1 after the following call is the
  // result of a single step.
  player_.mInput.mStickPower[1] = 20;  // the dead zone: nothing at all
  EXPECT_EQ(player_.SteerByStick(0), 0);
  EXPECT_EQ(player_.mWorkYaw[0], 0);
  EXPECT_FLOAT_EQ(player_.mPos.y, 100.0f);

  player_.mInput.mStickPower[1] = 80;  // a partial tilt walks
  EXPECT_EQ(player_.SteerByStick(0), 0);
  EXPECT_EQ(player_.mWorkYaw[0], 1000) << "one turn step toward the stick";
  EXPECT_EQ(player_.mYaw, 0) << "flag 0 leaves the body's yaw";
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 3.0f);
  // The yaw turns before the position moves: the step already follows yaw 1000, not the 0 it
  // started from.
  EXPECT_NEAR(player_.mPos.x, 3.0f * Vu0SinAngle16(1000), 1e-4f);
  EXPECT_NEAR(player_.mPos.z, 3.0f * Vu0CosAngle16(1000), 1e-4f);
  EXPECT_FLOAT_EQ(player_.Velocity().y, -1.0f) << "gravity";

  player_.mInput.mStickPower[1] = 127;  // a full tilt runs: the run starts
  // The return value reports changes of gait: 1 when a run starts, 2 when it stops, 0 when the
  // gait stays the same.
  EXPECT_EQ(player_.SteerByStick(1), 1);
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 9.0f);
  EXPECT_EQ(player_.mYaw, player_.mWorkYaw[0]) << "flag 1 turns the body too";
  EXPECT_EQ(player_.SteerByStick(0), 0) << "still running";
  player_.mInput.mStickPower[1] = 80;
  EXPECT_EQ(player_.SteerByStick(0), 2) << "the run stops";
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 3.0f);
  // A quarter turn is 16384 units, at most 17 steps of 1000, so 20 calls are enough and the spare
  // ones would show an overshoot.
  for (int i = 0; i < 20; ++i) player_.SteerByStick(0);
  EXPECT_EQ(player_.mWorkYaw[0], 0x4000) << "the turn stops on the stick's yaw";
}

TEST_F(CPlayerSubTest, PadVibrationRows) {
  // Neighbouring levels share a row: levels 4 and 5 both give strength 96 for 8 frames.
  const int rows[10][2] = {{32, 4},  {32, 4},  {64, 6},   {64, 6},   {96, 8},
                           {96, 8},  {128, 10}, {128, 10}, {160, 12}, {160, 12}};
  for (int level = 0; level < 10; ++level) {
    player_.SetPadVibe(level);
    const PadActuator a = CPad::GetActuator(0);
    EXPECT_EQ(a.smallMotor, 1) << level;
    EXPECT_EQ(a.largeMotor, rows[level][0]) << level;
    EXPECT_EQ(a.frames, rows[level][1]) << level;
  }
  player_.StopPadVibe();
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0);
  gConfigData.vibration = 0;
  // The motor was stopped just before, so a call that got through would show as 160.
  player_.SetPadVibe(9);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0) << "the option is off";
}

TEST_F(CPlayerSubTest, ShadowModeThreeStaysUntilSetOutright) {
  // The blob shadow is a work of the game's heaps, as in the game, whether an earlier test left
  // them up or not.
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  // Asking for mode 1 ends in mode 2, with the blob shadow made.
  player_.SetShadowMode(1);
  EXPECT_EQ(player_.mShadowMode, 2);
  EXPECT_NE(player_.mShadow.Get(), nullptr) << "the blob shadow";
  player_.SetShadowMode(3);
  EXPECT_EQ(player_.mShadowMode, 3);
  // Once mode 3 is set, SetShadowMode() leaves it alone for these three. SetShadowModeNow() is the
  // way out.
  for (const int mode : {0, 1, 2}) {
    player_.SetShadowMode(mode);
    EXPECT_EQ(player_.mShadowMode, 3) << mode;
  }
  player_.SetShadowModeNow(0);
  EXPECT_EQ(player_.mShadowMode, 0);
  player_.SetShadowMode(2);
  // Suspending keeps the current mode as the pending one, so that it can be restored later.
  player_.SuspendShadow();
  EXPECT_EQ(player_.mShadowMode, 0);
  EXPECT_EQ(player_.mPendingShadowMode, 2);
  AssertRecorder asserts;
  player_.SetShadowMode(4);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 502);
}

// Adds nothing to its base, which supplies tavre_ and StartSplit(). The SetUp and TearDown of
// CPlayerSubTest do not apply here.
class CPlayerSplitShadowTest : public fake::SplittingTavreRoom {};

TEST_F(CPlayerSplitShadowTest, DuringASplitOnlyThePendingModeChangesAndTheEndRestoresIt) {
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  tavre_->SetShadowMode(1);
  ASSERT_EQ(tavre_->mShadowMode, 2);
  StartSplit();
  EXPECT_EQ(tavre_->mShadowMode, 0) << "the split's start suspends the shadow";
  EXPECT_EQ(tavre_->mShadow.Get(), nullptr);
  EXPECT_EQ(tavre_->mPendingShadowMode, 2);
  // The current mode is 0 at this point, so mode 3 would take effect at once if no split were
  // running.
  tavre_->SetShadowMode(3);
  EXPECT_EQ(tavre_->mShadowMode, 0) << "during a split only the pending mode changes";
  EXPECT_EQ(tavre_->mPendingShadowMode, 3);
  tavre_->EndSplit(0);
  EXPECT_EQ(tavre_->mShadowMode, 3) << "the end sets the pending mode";
}

TEST_F(CPlayerSubTest, DrawEffectsRunTheirTimersAndEndInKindSeven) {
  // The third argument is the timer in updates: with 2 the effect survives the first update and
  // turns into the fade, kind 5, on the second.
  player_.SetDrawEffect(3, 0xA0804080, 2.0f);
  player_.SetAction(eActNeutral);
  player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 3);
  player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 5) << "its timer ran out: the fade";
  for (int i = 0; i < 29; ++i) player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 5);
  player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 7) << "30 frames of fade";
  player_.SetAction(eActDown);
  // The timer is 0 from the start, so the action alone holds this effect. It fades on the first
  // update after the player leaves eActDown.
  player_.SetDrawEffect(1, 0, 0.0f);
  player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 1) << "the hit tint lasts while knocked down";
  player_.SetAction(eActNeutral);
  player_.UpdateDrawEffect();
  EXPECT_EQ(player_.mDrawEffect, 5);
  AssertRecorder asserts;
  player_.SetDrawEffect(8, 0, 0.0f);
  EXPECT_EQ(player_.mDrawEffect, 5) << "refused";
  // Written straight into the field, past the check in SetDrawEffect(), so the second report comes
  // from UpdateDrawEffect() itself.
  player_.mDrawEffect = 9;
  player_.UpdateDrawEffect();
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 794);
  EXPECT_EQ(asserts.reports[1].line, 865);
}

TEST_F(CPlayerSubTest, WeaponsFoundAndWeaponStates) {
  for (int8_t& id : player_.mWeaponId) id = -1;
  player_.mWeaponId[0] = 0;
  // Weapon 1 is a melee weapon and takes the free one of slots 0 and 1. Guns go to slots 2 and 3,
  // and a second copy of weapon 6 is accepted. Slot 4 is not used as a spare when those are full.
  EXPECT_TRUE(player_.SetNewWeapon(1));
  EXPECT_EQ(player_.mWeaponId[1], 1) << "melee slot 0 was taken";
  EXPECT_TRUE(player_.SetNewWeapon(6));
  EXPECT_EQ(player_.mWeaponId[2], 6);
  EXPECT_TRUE(player_.SetNewWeapon(6));
  EXPECT_EQ(player_.mWeaponId[3], 6);
  AssertRecorder asserts;
  EXPECT_FALSE(player_.SetNewWeapon(6)) << "both gun slots taken";
  // Weapon 3 fails for want of a melee slot: 0 and 1 hold weapons by now.
  EXPECT_FALSE(player_.SetNewWeapon(3));
  EXPECT_TRUE(asserts.Said("[CPlayer::SetNewWeapon] arienai."));
  EXPECT_EQ(asserts.reports[0].line, 1424);
  EXPECT_EQ(player_.mWeaponId[4], -1);

  asserts.Clear();
  player_.mWeaponState[0] = 0;
  EXPECT_EQ(player_.GetWeaponState(0), 0);
  // A slot number outside the range is answered with NONE, so callers may ask without checking it
  // first.
  EXPECT_EQ(player_.GetWeaponState(-1), PL_WEAPON_STATE_NONE);
  EXPECT_EQ(player_.GetWeaponState(9), PL_WEAPON_STATE_NONE);
  player_.SetWeaponState(0, 1);
  EXPECT_EQ(player_.mWeaponState[0], 1);
  EXPECT_FALSE(player_.SelectWeapon(0, false)) << "not in hand";
  player_.mWeaponState[1] = PL_WEAPON_STATE_NONE;
  player_.SetWeaponState(1, 0);
  EXPECT_EQ(player_.mWeaponState[1], PL_WEAPON_STATE_NONE);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1190);
  player_.mWeaponState[2] = 0;
  // The argument is a weapon id, not a slot. Weapon 6 lies in slots 2 and 3, and slot 2 becomes
  // the gun slot.
  EXPECT_TRUE(player_.SelectWeapon(6, true));
  EXPECT_EQ(player_.mGunSlot, 2);
  EXPECT_EQ(player_.mWeaponIdInHand, 6);
}

TEST_F(CPlayerSubTest, StyleExperienceRaisesTheLevelAndQueuesItsNotices) {
  const struct Case {
    int style;
    // Styles 0 to 3 queue two notices over the two level rises. Styles 4 and 5 rise in the same
    // way but queue none.
    std::vector<test::ItemGetEntry> notices;
  } cases[] = {{0, {{26, 4}, {27, 4}}}, {1, {{30, 4}, {31, 4}}}, {2, {{24, 4}, {25, 4}}},
               {3, {{28, 4}, {29, 4}}}, {4, {}},  {5, {}}};
  for (const Case& c : cases) {
    CItemGet itemGet;
    room_.mediator.mpItemGet = &itemGet;
    test::ChangeStatus(player_, [&](SPlayerStatus& record) {
      record.style = c.style;
      record.styleLevel = 0;
      record.styleExp = 0.0f;
    });
    player_.AddStyleExp(29999.0f);
    EXPECT_EQ(player_.mStyleLevel, 0);
    EXPECT_EQ(player_.GetStyleExpLimit(), 30000.0f);
    // 29999 + 11 = 30010 passes the limit of 30000, which leaves 10 at level 1. Adding 200000 then
    // passes 99999: the level becomes 2, and the rest, 100011, is cut to 99999.
    player_.AddStyleExp(11.0f);
    EXPECT_EQ(player_.mStyleLevel, 1);
    EXPECT_EQ(player_.mStyleExp, 10.0f) << "the threshold is taken off";
    EXPECT_EQ(player_.GetStyleExpLimit(), 99999.0f);
    player_.AddStyleExp(200000.0f);
    EXPECT_EQ(player_.mStyleLevel, 2);
    EXPECT_EQ(player_.mStyleExp, 99999.0f);
    player_.AddStyleExp(5.0f);
    EXPECT_EQ(player_.mStyleExp, 99999.0f);
    EXPECT_EQ(test::Queued(itemGet), c.notices) << c.style;
    // itemGet ends with this pass of the loop, so the mediator must let go of it first.
    room_.mediator.mpItemGet = nullptr;
  }
  room_.mediator.mpItemGet = nullptr;
}

TEST_F(CPlayerSubTest, WallRequestsAndTheInteractButton) {
  const struct Case {
    int kind;
    uint8_t request;
    bool taken;
    // The wall kind after the request. A refused request leaves the kind as it was, as {0, 8}
    // does, and {3, 6} is taken without changing it. The request field returns to 255, meaning
    // none, either way.
    int next;
  } cases[] = {{0, 1, true, 2}, {0, 4, true, 2}, {0, 9, true, 2}, {0, 6, true, 1}, {0, 8, false, 0},
               {1, 8, true, 2},  {1, 11, true, 0}, {1, 1, false, 1}, {2, 0, true, 0}, {2, 5, true, 0},
               {2, 10, true, 0}, {2, 7, true, 1},  {2, 6, false, 2}, {3, 6, true, 3}};
  for (const Case& c : cases) {
    player_.mWallKind = c.kind;
    player_.SetWallRequest(c.request);
    EXPECT_EQ(player_.ConsumeWallRequest(), c.taken) << c.kind << " " << int{c.request};
    EXPECT_EQ(player_.mWallKind, c.next) << c.kind << " " << int{c.request};
    EXPECT_EQ(player_.mWallRequest, 255) << "consumed in every case";
  }
  EXPECT_FALSE(player_.ConsumeWallRequest()) << "nothing pending";

  player_.SetAction(eActNeutral);
  // The pad's Circle (button 3) pressed this frame, before the player's move reads the pad.
  rigs::ScriptedPad pad;
  pad.Button(3, true);
  pad.Frame();
  EXPECT_TRUE(player_.IsInteractPressed());
  player_.UseInteract();
  EXPECT_FALSE(player_.IsInteractPressed()) << "used this frame";
  // Cleared so that the event lock alone explains the next false.
  player_.mInteractUsed = 0;
  room_.mediator.mEventLock = 1;
  EXPECT_FALSE(player_.IsInteractPressed());
  room_.mediator.mEventLock = 0;
  player_.SetAction(eActAirborne);
  EXPECT_FALSE(player_.IsInteractPressed()) << "only on the ground";
  player_.SetAction(eActNeutral);
  pad.Frame();
  EXPECT_FALSE(player_.IsInteractPressed()) << "held, not pressed, in the next frame";
}

}  // namespace
