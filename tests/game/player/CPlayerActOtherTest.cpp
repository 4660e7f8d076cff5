#include <gtest/gtest.h>

#include "tests/game/player/PlayerActFixture.h"
#include "game/player/PlayerDataIndex.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/StatusRecord.h"
#include "rigs/GameHeaps.h"
#include "rigs/TestActor.h"

namespace {

using CPlayerActOtherTest = fake::PlayerActTest;

constexpr uint16_t Id(int bank, int number) { return static_cast<uint16_t>(bank * 256 + number); }

// A ridden enemy: alive (created, in no work list) and answering the grab question as set.
class RiddenEnemy : public rigs::TestActor {
 public:
  RiddenEnemy() {
    CWork::LinkCreated(this, 10);
    gWorkMove.Unlink(this);
  }
  bool IsGrabbed(uint8_t kind) override {
    askedKind = kind;
    return grabbed;
  }
  bool grabbed = true;
  int askedKind = -1;
};

TEST_F(CPlayerActOtherTest, TheChargedGuardLatchesAtItsChargeAndEndsWhenReleased) {
  BindTables();
  data_.Status(180, 6.0f).Status(181, 50.0f).Status(182, 5.0f);
  Buttons(PAD_CIRCLE);
  // A charged guard taken up again after a guarded hit (start kind 1) comes with the latch set.
  ASSERT_TRUE(player_.SetActionGuard(1, 1));
  Frame();
  ASSERT_EQ(player_.mStyleState, 1);
  // Begun afresh, it lasts 6 frames.
  ASSERT_TRUE(player_.SetActionGuard(1, 0));
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(24, 10));
  EXPECT_EQ(player_.mStyleState, 0) << "the latch starts clear";
  for (int frame = 1; frame <= 5; ++frame) {
    Frame();
    EXPECT_EQ(player_.mStyleState, frame >= 5 ? 1 : 0) << "charge " << frame;
  }
  EXPECT_FALSE(gEfcPubStop.IsRaised(31));
  // Held with a charge below 50: the guard goes on past its timer.
  Frame();
  ASSERT_LE(player_.mActionTimer[0], 0.0f) << "the timer ran out";
  EXPECT_EQ(player_.mMainMotionId, Id(24, 10));
  EXPECT_EQ(player_.mActStep, 3);
  Buttons(0);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(24, 11));
  EXPECT_TRUE(gEfcPubStop.IsRaised(31)) << "the charged-guard effect is asked to stop";
  EXPECT_EQ(player_.mActStep, 4);
}

TEST_F(CPlayerActOtherTest, TheKnockBackFacesTheAttackerAndIsPushedAway) {
  BindTables();
  rigs::TestActor attacker;
  attacker.mVector[0].y = 0x2000 * 6.2831855f / 65536.0f;
  SAttackStatus status{};
  status.hitYaw = 1;  // the hit comes from where the attacker looks
  player_.mAttacker = &attacker;
  player_.mpHitStatus = &status;
  player_.mYaw = 0x7000;
  player_.SetAction(eActKnockBack);
  Frame();
  EXPECT_EQ(player_.mYaw, static_cast<int16_t>(0x2000 - 0x8000)) << "facing the attacker";
  EXPECT_EQ(player_.mTargetYaw, 0x2000) << "pushed away from it";
  EXPECT_EQ(player_.mMainMotionId, Id(24, 4));
  player_.mAttacker = nullptr;
  player_.mpHitStatus = nullptr;
}

// An enemy made by its creator that holds the rider as long as it lives.
class HoldingEnemy : public rigs::TestActor {
 public:
  bool IsGrabbed(uint8_t) override { return true; }
};

// The ridden enemy is destroyed before the rider's next frame (an event held the player's list
// meanwhile): the ride ends with the jump-off and reads nothing of it.
TEST_F(CPlayerActOtherTest, ARideWhoseEnemyWentEndsWithoutReadingIt) {
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  BindTables();
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  data_.Status(61, 5.0f).Status(63, 10.0f).Status(64, 10.0f).Status(66, 500.0f);
  constexpr int kEnemyList = 10;
  HoldingEnemy* enemy = CWork::Create<HoldingEnemy>(kEnemyList, 0);
  ASSERT_NE(enemy, nullptr);
  gWorkMove.Move();
  player_.mRideEnemy = enemy;
  player_.mPos = FVECTOR{500.0f, 0.0f, 500.0f, 1.0f};
  player_.SetAction(eActRide);
  Frame();
  player_.mActStep = 2;
  Frame();
  ASSERT_EQ(player_.mAction, eActRide) << "held while it lives";
  enemy->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
  ASSERT_TRUE(gWorkMove.IsEmpty(kEnemyList));
  Frame();
  EXPECT_EQ(player_.mAction, eActRideJump);
}

TEST_F(CPlayerActOtherTest, TheRollTakesItsMotionAndYawFromTheStickSector) {
  BindTables();
  struct Case {
    const char* name;
    uint16_t buttons;
    int16_t stick;  // world yaw; 0x7FFF: released
    uint8_t count;  // rolls in a row
    uint16_t mainBefore;
    uint16_t motion;
    int16_t yaw;
    int16_t target;
  };
  constexpr int16_t kYaw = 0x1000;
  const Case cases[] = {
      {"front, stick", PAD_R1, 0x1400, 0, 0, Id(23, 0), 0x1400, 0x1400},
      {"front, no lock-on button", 0, -0x3000, 0, 0, Id(23, 0), -0x3000, -0x3000},
      {"front, released", PAD_R1, 0x7FFF, 0, 0, Id(23, 0), kYaw, kYaw},
      {"right", PAD_R1, kYaw + 0x4000, 0, 0, Id(23, 2), kYaw, kYaw + 0x4000},
      {"back", PAD_R1, kYaw + 0x6800, 0, 0, Id(23, 1), kYaw + 0x6800 - 0x8000, kYaw + 0x6800},
      {"left", PAD_R1, kYaw - 0x4000, 0, 0, Id(23, 3), kYaw, kYaw - 0x4000},
      {"second roll on the first", PAD_R1, kYaw, 2, Id(23, 0), Id(23, 17), kYaw, kYaw},
      {"second roll", PAD_R1, kYaw, 2, Id(0, 0), Id(23, 24), kYaw, kYaw},
      {"third roll", PAD_R1, kYaw, 3, Id(23, 0), Id(23, 24), kYaw, kYaw},
      {"second roll right", PAD_R1, kYaw + 0x4000, 2, Id(23, 0), Id(23, 26), kYaw, kYaw + 0x4000},
  };
  for (const Case& c : cases) {
    player_.SetMotion(static_cast<uint8_t>(c.mainBefore >> 8), static_cast<uint8_t>(c.mainBefore & 0xFF));
    player_.mYaw = kYaw;
    player_.mTargetYaw = 0;
    player_.SetAction(eActRoll);
    player_.mRollCount = c.count;
    Buttons(c.buttons);
    if (c.stick == 0x7FFF) {
      Stick(0, 0);
    } else {
      Stick(c.stick);
    }
    Frame();
    EXPECT_EQ(player_.mMainMotionId, c.motion) << c.name;
    EXPECT_EQ(player_.mYaw, c.yaw) << c.name;
    EXPECT_EQ(player_.mTargetYaw, c.target) << c.name;
  }
  // A lock-on within 3640 of the stick takes the roll.
  player_.mLockFlag = 1;
  player_.mLockYaw = 0x2000;
  player_.SetAction(eActRoll);
  Buttons(0);
  Stick(0x2000 + 3640);
  Frame();
  EXPECT_EQ(player_.mYaw, 0x2000);
  player_.SetAction(eActRoll);
  Stick(0x2000 + 3641);
  Frame();
  EXPECT_EQ(player_.mYaw, 0x2000 + 3641);
}

// The roll's motion raises its handler flag where the wall run may begin: only then does Circle,
// held past the delay toward a wall, run up it.
TEST_F(CPlayerActOtherTest, TheRollsTriggerOpensTheWallRunThatCircleHeldTowardAWallStarts) {
  ASSERT_TRUE(room_.SetScenery(fake::WallGrid()));
  data_.Status(PL_PARAM_WALL_RUN_DELAY, 3.0f).Status(PL_PARAM_WALL_RUN_ANGLE, 45.0f);
  data_.Give(&player_);
  for (const uint8_t trigger : {uint8_t{0}, uint8_t{1}}) {
    // The front roll's motion (23, 0) loops and gives its event byte from its second frame.
    formats::CharTableSpec spec = fake::PlayerTables::Spec(34, 56);
    spec.groups[23][0] =
        formats::CharProgram().Motion(0, 1).End(2, 0).Triggers(0, {0, 0, 0, 0, trigger}).End(fake::OWN, 1);
    tables_.Bind(&player_, spec);
    player_.mPos = FVECTOR{560.0f, 0.0f, 500.0f, 1.0f};
    player_.mYaw = player_.mTargetYaw = 0x4000;  // toward the wall at x 600
    Stick(0, 0);
    Buttons(0);
    player_.SetAction(eActRoll);
    Frame();
    ASSERT_EQ(player_.mActStep, 1);
    Buttons(PAD_CIRCLE);
    Frames(4);
    ASSERT_EQ(player_.mAction, eActRoll);
    bool ran = false;
    for (int frame = 0; frame < 10 && !ran; ++frame) ran = player_.CheckRollWallRun();
    EXPECT_EQ(ran, trigger == 1) << "trigger " << int{trigger};
    EXPECT_EQ(player_.mAction, trigger == 1 ? eActWallRun : eActRoll) << "trigger " << int{trigger};
  }
}

TEST_F(CPlayerActOtherTest, AVanishInTheAirReappearsInAType7Jump) {
  BindTables();
  data_.Status(197, 2.0f).Status(198, 100.0f).Status(199, 0.0f).Status(206, 7.0f).Status(207, -1.0f).Status(168, 4.0f);
  player_.mPos = FVECTOR{0.0f, 500.0f, 0.0f, 1.0f};
  player_.mYaw = player_.mTargetYaw = 0;
  player_.SetAction(eActVanishUp);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(6, 1));
  for (int frame = 0; frame < 20 && player_.mActStep < 2; ++frame) Frame();
  ASSERT_EQ(player_.mActStep, 2);
  EXPECT_EQ(player_.mDrawMode, 0) << "vanished";
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 50.0f) << "distance / duration";
  Frame();
  EXPECT_NEAR(player_.mPos.z, 50.0f, 1e-3f);
  EXPECT_EQ(player_.mAction, eActVanishUp);
  Frame();
  EXPECT_EQ(player_.mAction, eActAirborne);
  EXPECT_EQ(player_.mJumpType, 7);
  EXPECT_EQ(player_.mDrawMode, 1);
  EXPECT_FLOAT_EQ(player_.Accel().y, -1.0f);
  EXPECT_FLOAT_EQ(player_.Velocity().y, 6.0f) << "vy 7 after one frame of gravity -1";
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 2.0f) << "the speed 4, halved by the jump";

  // Rising at 100 / 2 a frame and pushed down by more than 10: the step is undone, vy a tenth
  // capped at 10.
  data_.Status(199, 100.0f);
  player_.SetAction(eActVanishUp);
  for (int frame = 0; frame < 20 && player_.mActStep < 2; ++frame) Frame();
  ASSERT_EQ(player_.mActStep, 2);
  EXPECT_FLOAT_EQ(player_.Velocity().y, 50.0f);
  player_.mPrevPos = FVECTOR{1.0f, 2.0f, 3.0f, 1.0f};
  player_.mCollision.mCorrection[0].m[3][1] = -10.5f;
  player_.mActionTimer[0] = 5.0f;
  Frame();
  EXPECT_FLOAT_EQ(player_.mPos.z, 3.0f + 50.0f) << "from the frame's start, one step along";
  EXPECT_FLOAT_EQ(player_.mPos.y, 2.0f + 5.0f);
  EXPECT_FLOAT_EQ(player_.Velocity().y, 5.0f);
}

TEST_F(CPlayerActOtherTest, TheWallKickFacesTheWallAndKicksOffByTheStickSector) {
  BindTables();
  // A wall whose normal points along -z: facing it is yaw 0.
  player_.mSavedFloorPoly.normal[0] = 0.0f;
  player_.mSavedFloorPoly.normal[1] = 0.0f;
  player_.mSavedFloorPoly.normal[2] = -1.0f;
  struct Case {
    int16_t stick;  // relative to the wall direction; 0x7FFF released
    int jumpType;
    int16_t yaw;
    uint16_t motion;
  };
  const Case cases[] = {
      {0, 0, 0, Id(0, 39)},
      {0x4000, 1, 0x5555, Id(0, 39)},
      {-0x8000, 2, static_cast<int16_t>(0xAAAB), Id(0, 39)},
      {-0x4000, 3, static_cast<int16_t>(0x8000), Id(0, 39)},
      {0x7FFF, 4, 0, Id(0, 38)},
  };
  for (const Case& c : cases) {
    player_.mYaw = 0x3000;
    player_.SetAction(eActWallKick);
    if (c.stick == 0x7FFF) {
      Stick(0, 0);
    } else {
      Stick(c.stick);
    }
    Frame();
    EXPECT_EQ(player_.mYaw, 0) << "facing the wall";
    EXPECT_EQ(player_.mJumpType, c.jumpType) << c.stick;
    for (int frame = 0; frame < 20 && player_.mActStep == 1; ++frame) Frame();
    EXPECT_EQ(player_.mActStep, 2);
    EXPECT_EQ(player_.mYaw, c.yaw) << c.jumpType;
    EXPECT_EQ(player_.mTargetYaw, c.yaw) << c.jumpType;
    EXPECT_EQ(player_.mMainMotionId, c.motion) << c.jumpType;
  }
}

TEST_F(CPlayerActOtherTest, TheRideEndsOnceTheEnemyNoLongerHoldsThePlayer) {
  BindTables();
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  data_.Status(61, 5.0f).Status(63, 10.0f).Status(64, 10.0f).Status(66, 500.0f);
  RiddenEnemy enemy;
  player_.mRideEnemy = &enemy;
  player_.mPos = FVECTOR{500.0f, 0.0f, 500.0f, 1.0f};
  player_.SetAction(eActRide);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(0, 10));
  EXPECT_GE(player_.mPos.y, 30.0f) << "kept 30 above the floor";
  player_.mActStep = 2;
  Frame();
  EXPECT_EQ(player_.mAction, eActRide);
  EXPECT_EQ(enemy.askedKind, 2);
  enemy.grabbed = false;
  const FVECTOR before = player_.mPos;
  Frame();
  EXPECT_EQ(player_.mAction, eActRideJump);
  EXPECT_EQ(player_.mActStep, 1) << "the jump-off's first frame ran at once";
  EXPECT_GT(player_.mPos.y, before.y + 25.0f) << "30 up";
  EXPECT_TRUE(gEfcPubStop.IsRaised(29));

  // Without a ridden enemy the ride ends the same way.
  player_.mRideEnemy = nullptr;
  player_.SetAction(eActRide);
  player_.mActStep = 2;
  Frame();
  EXPECT_EQ(player_.mAction, eActRideJump);
}

TEST_F(CPlayerActOtherTest, TheDyingPlayerInTheAirWaitsUntilItIsNearTheFloor) {
  BindTables();
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  player_.mPos = FVECTOR{500.0f, 10.5f, 500.0f, 1.0f};
  player_.SetMotion(0, 0);
  player_.SetAction(eActDeath);
  Frame();
  EXPECT_EQ(player_.mActStep, 0);
  EXPECT_EQ(player_.mMainMotionId, Id(0, 0)) << "no death motion while more than 10 above the floor";
  player_.mPos.y = 9.9f;
  Frame();
  EXPECT_EQ(player_.mActStep, 1);
  EXPECT_EQ(player_.mMainMotionId, Id(1, 11));
  EXPECT_EQ(player_.mActionTimer[0], 600.0f);
  Frame();
  EXPECT_LE(player_.mPos.y, 0.5f) << "sinks 10 a frame to the floor";
}

TEST_F(CPlayerActOtherTest, ASeizeOfKind0EndsOnTheFirstFrameWithoutAReport) {
  BindTables();
  const SMotionBank catchMotions{};
  player_.mPos = FVECTOR{0.0f, 200.0f, 0.0f, 1.0f};
  const int16_t ticket = player_.BeginCaught(0, &catchMotions);
  ASSERT_NE(ticket, 0);
  Frame();
  player_.UpdateCaught();
  player_.SetCaughtState(0, static_cast<uint8_t>(ticket), 0, 1);
  Frame();
  player_.UpdateCaught();
  EXPECT_EQ(player_.mAction, eActCaught);
  EXPECT_EQ(player_.mMainMotionId, Id(32, 1)) << "the new hold state's motion";
  player_.SetCaughtState(0, static_cast<uint8_t>(ticket), 0, 1);
  Frame();
  player_.UpdateCaught();
  EXPECT_EQ(player_.mAction, eActCaught) << "reported, release kind 0";
  Frame();
  EXPECT_NE(player_.mAction, eActCaught) << "a frame without a report";

  // The holder's release kinds.
  struct Case {
    uint8_t release;
    int action;
  };
  for (const Case c : {Case{1, eActNeutral}, Case{3, eActNeutral}, Case{2, eActAirborne}}) {
    const int16_t next = player_.BeginCaught(0, &catchMotions);
    Frame();
    player_.SetCaughtState(0, static_cast<uint8_t>(next), c.release, 99);
    Frame();
    EXPECT_EQ(player_.mAction, c.action) << int{c.release};
  }
}

// The holder hands over its motions for the seized player: the character table's seize entries
// (bank 32) play them, and a later seize plays its own holder's.
TEST_F(CPlayerActOtherTest, TheSeizedPlayerPlaysTheHoldersMotions) {
  formats::CharTableSpec spec = fake::PlayerTables::Spec(34, 56);
  spec.motionSets[0].push_back(formats::MotionSet{{{0, 0, 1, 3200}, {1, 0, 1, 3200}}, {}});
  spec.groups[32][30] = formats::CharProgram().Motion(0, 4).End(fake::OWN, 1);
  tables_.Bind(&player_, spec);
  const formats::PackageBytes holderFile = formats::WritePackage({formats::RootMotion(27.0f, 0.0f)});
  const SMotionBank holderMotions{holderFile.data(), static_cast<uint32_t>(holderFile.size())};

  const int16_t ticket = player_.BeginCaught(3, &holderMotions);
  ASSERT_NE(ticket, 0);
  ASSERT_EQ(player_.SetCaughtState(3, static_cast<uint8_t>(ticket), 0, 30), 1);
  Frame();
  ASSERT_EQ(player_.mAction, eActCaught);
  EXPECT_EQ(player_.mMainMotionId, Id(32, 30));
  EXPECT_FLOAT_EQ(tables_.rig.draw.GetEndFrame(1), 27.0f) << "the holder's motion plays";

  // The next holder's motions are the ones the next seize plays.
  player_.EndCaught(false);
  ASSERT_NE(player_.mAction, eActCaught);
  const formats::PackageBytes nextFile = formats::WritePackage({formats::RootMotion(15.0f, 0.0f)});
  const SMotionBank nextMotions{nextFile.data(), static_cast<uint32_t>(nextFile.size())};
  const int16_t next = player_.BeginCaught(3, &nextMotions);
  ASSERT_NE(next, 0);
  ASSERT_EQ(player_.SetCaughtState(3, static_cast<uint8_t>(next), 0, 30), 1);
  Frame();
  EXPECT_FLOAT_EQ(tables_.rig.draw.GetEndFrame(1), 15.0f);
}

// The dash started by its style row: from the ground it winds up in (23, 15) and gives the air
// moves back for the jump it ends in; from the air it takes (23, 16) and its one air use stays spent.
TEST_F(CPlayerActOtherTest, TheDashFromTheGroundRefillsTheAirMovesAndOneFromTheAirDoesNot) {
  BindTables();
  SAttackData dash{};
  dash.kind = ATTACK_KIND_STYLE;
  dash.id = 182;
  dash.style = 2;
  dash.form = -1;
  dash.air = ATTACK_EITHER;
  test::GiveStyle(player_, 2, 2);
  test::PadFrameKeepingStick(pad_, player_, 0);
  test::PadFrameKeepingStick(pad_, player_, PAD_CIRCLE);  // the style button, just pressed

  player_.SetActionJump(0, 0, 10.0f, -1.5f);  // the take-off gives the air uses
  ASSERT_TRUE(player_.LaunchAttack(&dash, false));
  ASSERT_EQ(player_.mAction, eActDash);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(23, 16));
  EXPECT_EQ(player_.mStyleMoveUses[1], 0) << "the air dash keeps its use spent";
  player_.SetActionJump(8, 0, 0.0f, -1.5f);  // still airborne, no take-off
  EXPECT_FALSE(player_.LaunchAttack(&dash, false)) << "one dash per air time";

  player_.SetActionNeutral(0);
  ASSERT_TRUE(player_.LaunchAttack(&dash, false));
  Frame();
  EXPECT_EQ(player_.mMainMotionId, Id(23, 15));
  EXPECT_EQ(player_.mStyleMoveUses[1], 1) << "the ground dash gives the air dash back";
}

TEST_F(CPlayerActOtherTest, CostumesAndWeaponSetsOutsideTheTablesAreReported) {
  BindTables();
  AssertRecorder asserts;
  player_.mCostume = 8;
  player_.SetAction(eActDash);
  Frame();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerMove");
  EXPECT_EQ(asserts.reports[0].line, 3527);
  EXPECT_EQ(player_.mMainMotionId, Id(23, 16)) << "the dash goes on";
  EXPECT_EQ(player_.mActStep, 1);

  struct Case {
    uint8_t special;
    int weaponSet;
    int line;
    uint16_t motion;
  };
  const Case cases[] = {{0, 1, 0, Id(4, 1)}, {0, 3, 4241, Id(1, 16)}, {1, 1, 0, Id(8, 1)}, {1, 2, 4222, Id(1, 16)}};
  player_.mId = 3;
  for (const Case& c : cases) {
    asserts.Clear();
    player_.mCostumeSpecial = c.special;
    player_.mTransformedFlag = c.special;
    player_.mWeaponForm = c.weaponSet;
    player_.SetAction(eActNotify);
    Frame();
    EXPECT_EQ(player_.mMainMotionId, c.motion) << c.weaponSet;
    ASSERT_EQ(asserts.Count(), c.line != 0 ? 1u : 0u);
    if (c.line != 0) {
      EXPECT_EQ(asserts.reports[0].line, c.line);
    }
  }
}

}  // namespace
