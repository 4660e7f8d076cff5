#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/PlayerActFixture.h"

namespace {

using fake::PlayerActTest;
using CPlayerActMoveTest = PlayerActTest;

constexpr float kDegree = 6.2831855f / 360.0f;

TEST_F(CPlayerActMoveTest, FullTiltWalksThroughTheRunStartThenRunsUpAndAcceleratesToTheRunSpeed) {
  Stick(0);
  player_.mYaw = 0;
  player_.SetAction(eActRunStart);
  // Speeds of each frame: 8 frames of the run start and 4 of the run-up at the walk speed 3.5, then
  // the acceleration (8.5 - 3.5) / 6 a frame; a speed within one acceleration step of the run speed
  // 8.5 takes it (the fifth step's gap is that step, in float a hair less).
  std::vector<float> speeds(12, 3.5f);
  for (int k = 1; k <= 4; ++k) speeds.push_back(3.5f + 5.0f / 6.0f * static_cast<float>(k));
  for (int k = 0; k < 4; ++k) speeds.push_back(8.5f);
  float z = 0.0f;
  for (size_t frame = 0; frame < speeds.size(); ++frame) {
    Frame();
    z += speeds[frame];
    EXPECT_EQ(player_.mAction, frame < 7 ? eActRunStart : eActRun) << frame;
    EXPECT_NEAR(player_.mPos.z, z, 1e-3f) << frame;
    EXPECT_NEAR(player_.mPos.x, 0.0f, 1e-3f);
  }
  EXPECT_EQ(player_.mMainMotionId, 2) << "the run motion (0, 2)";
  EXPECT_EQ(player_.mGroundAccel, 0.0f) << "the run speed is held";

  // A walk-tilted stick drops to walking.
  Stick(0, 100);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, 1);
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 3.5f);
}

TEST_F(CPlayerActMoveTest, TheRunTakesNoTurnUnderOneDegreeAndTurnsAtMostItsTurnSpeed) {
  struct Case {
    int16_t stick;
    int16_t yaw;
    float lean;  // degrees, against the turn
  };
  const Case cases[] = {
      {181, 0, 0.0f}, {-181, 0, 0.0f}, {182, 182, -0.25f}, {4000, 2048, -0.25f}, {-4000, -2048, 0.25f},
  };
  for (const Case& c : cases) {
    player_.mYaw = 0;
    player_.mTargetYaw = 0;
    player_.mGroundSpeed = 3.5f;
    player_.SetAction(eActRun);
    Stick(c.stick);
    Frame();
    EXPECT_EQ(player_.mYaw, c.yaw) << c.stick;
    EXPECT_NEAR(player_.mLean, c.lean * kDegree, 1e-6f) << c.stick;
  }
}

TEST_F(CPlayerActMoveTest, ReleasingTheJumpButtonBeforeTheRiseTimerEndsMakesAShortHop) {
  // Jump type 0: gravity -1 for air kind 0 and -0.8 for the held jump's air kind 1.
  data_.Jump(0, 0, 19, -1.0f).Jump(1, 0, 19, -0.8f).Jump(1, 0, 16, 30.0f);
  struct Case {
    int heldFrames;
    float gravity;
  };
  // Frame 1 reads the button, frames 2 to 6 run the 5-frame timer, frame 6 decides.
  const Case cases[] = {{1, -10.0f}, {3, -10.0f}, {5, -10.0f}, {6, -0.8f}};
  for (const Case& c : cases) {
    player_.mJumpType = 0;
    player_.mAirKind = 0;
    player_.mPos = FVECTOR{0.0f, 100.0f, 0.0f, 1.0f};
    player_.SetAction(eActJumpRise);
    for (int frame = 1; frame <= 6; ++frame) {
      Buttons(frame <= c.heldFrames ? PAD_CROSS : 0);
      Frame();
    }
    EXPECT_EQ(player_.mAirKind, 1) << "held on the first frame: the higher jump's row";
    EXPECT_FLOAT_EQ(player_.Accel().y, c.gravity) << c.heldFrames;
    EXPECT_EQ(player_.mActStep, 2);
  }
  // Not held on the first frame: the row of air kind 0 stays.
  player_.mAirKind = 0;
  player_.SetAction(eActJumpRise);
  Buttons(0);
  Frame();
  EXPECT_EQ(player_.mAirKind, 0);
}

TEST_F(CPlayerActMoveTest, TheTakeOffFacesTheStickAndRisesOnTrigger4) {
  BindTables();
  player_.mYaw = 0;
  Stick(0x2000);
  player_.mJumpType = 0;
  data_.Jump(0, 0, 16, 12.0f).Jump(0, 0, 13, 2.0f);
  player_.SetAction(eActJump);
  Frame();
  EXPECT_EQ(player_.mMainMotionId, 5);
  EXPECT_EQ(player_.mTargetYaw, 0x2000);
  EXPECT_FLOAT_EQ(player_.Velocity().y, 12.0f);
  EXPECT_FLOAT_EQ(player_.mGroundSpeed, 2.0f);
  Frame();
  EXPECT_EQ(player_.mYaw, 0x2000 / 5) << "a fifth of the turn a frame";
  EXPECT_EQ(player_.mAction, eActJump);
  Frames(2);
  EXPECT_EQ(player_.mAction, eActJumpRise) << "trigger 4 as the take-off passes frame 2";

  // Type 2 faces away from the stick.
  player_.mJumpType = 2;
  player_.SetAction(eActJump);
  Frame();
  EXPECT_EQ(player_.mYaw, static_cast<int16_t>(0x2000 + 0x8000));
  EXPECT_EQ(player_.mMainMotionId, 9);
}

TEST_F(CPlayerActMoveTest, ATakeOffWhoseMotionEndsWithoutTrigger4StillRises) {
  // The neutral take-off (0, 4) plays a 10-frame motion whose program raises no trigger.
  BindTables();
  Stick(0, 0);
  player_.mJumpType = 4;
  player_.SetAction(eActJump);
  Frame();
  ASSERT_EQ(player_.mMainMotionId, 4);
  int frames = 0;
  while (player_.mAction == eActJump && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(player_.mAction, eActJumpRise);
  // The motion shows frames 0 to 10; the update after its last frame reports its end.
  EXPECT_EQ(frames, 11) << "the rise follows the motion's end";
}

TEST_F(CPlayerActMoveTest, TheType6FallSwitchesMotionOnlyAfterItsTimer) {
  player_.mPos = FVECTOR{0.0f, 500.0f, 0.0f, 1.0f};
  player_.SetActionJump(6, 12, 0.0f, -1.5f);
  for (int frame = 1; frame <= 12; ++frame) {
    Frame();
    EXPECT_EQ(player_.mMainMotionId, frame < 12 ? 16 : 41) << frame;
  }
}

TEST_F(CPlayerActMoveTest, ALandingIsOnlyDetectedWhileFalling) {
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  for (const float vy : {3.0f, 0.0f}) {
    player_.mPos = FVECTOR{500.0f, 2.0f, 500.0f, 1.0f};
    player_.SetActionJump(4, 0, vy, 0.0f);
    player_.mJumpType = 4;
    Frame();
    EXPECT_EQ(player_.mAction, eActAirborne) << vy;
  }
  player_.mPos = FVECTOR{500.0f, 2.0f, 500.0f, 1.0f};
  player_.SetActionJump(4, 0, -3.0f, 0.0f);
  Frame();
  EXPECT_EQ(player_.mAction, eActLand);
}

TEST_F(CPlayerActMoveTest, TheSideJumpEarnsItsStyleBonusOnlyWhenFreshAndNearAnEnemy) {
  data_.Status(33, 300.0f).Status(36, 40.0f).Status(35, 120.0f).Status(34, 50.0f).Status(86, 25.0f);
  player_.mDtGaugeMax = 1000.0f;
  rigs::Actor enemy;
  rigs::SetEnemies({&enemy});
  struct Case {
    const char* name;
    float enemyDistance;
    bool used;
    bool bonus;
  };
  const Case cases[] = {
      {"fresh and near", 299.0f, false, true},
      {"too far", 301.0f, false, false},
      {"used", 100.0f, true, false},
  };
  for (const Case& c : cases) {
    player_.mStylishCount = CStylishCount();
    if (c.used) player_.mStylishCount.AddHitPoint(315, 120.0f, 50.0f);
    player_.mStyleBonusTimer = 0.0f;
    player_.mDtGauge = 0.0f;
    enemy.mPos = FVECTOR{c.enemyDistance, 0.0f, 0.0f, 1.0f};
    player_.mJumpType = 1;
    player_.SetAction(eActSideJump);
    Frame();
    EXPECT_EQ(player_.mAction, eActSideJumpMove) << c.name;
    EXPECT_EQ(player_.mMainMotionId, 7) << c.name;
    EXPECT_EQ(player_.mStyleBonusTimer, c.bonus ? 40.0f : 0.0f) << c.name;
    EXPECT_EQ(player_.mDtGauge, c.bonus ? 25.0f : 0.0f) << c.name;
    EXPECT_EQ(player_.mStylishCount.IsFreshAction(315), !c.bonus && !c.used) << c.name;
  }
}

}  // namespace
