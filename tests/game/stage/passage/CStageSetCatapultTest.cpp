/*
 * Runs a catapult set read from set text and judges it by the launch request it leaves on the
 * player after one frame. Each test builds a set from its keys, then probes points in and around
 * its area or changes the player's action or the set's running state.
 */
#include "game/stage/passage/CStageSetCatapult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/CPlayer.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;

std::vector<uint8_t> Models() { return rigs::SetModelPackage({{0, rigs::SetModel(1), {}}}); }

class CStageSetCatapultTest : public ::testing::Test {
 protected:
  // Null unless the rig holds exactly one set and it is a catapult, so a caller's null check also
  // covers a block that made nothing.
  CStageSetCatapult* Make(const std::string& keys) {
    EXPECT_TRUE(rig.Read("# GAME # SET 2 CATAPULT model 0 " + keys + " #", Models()));
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    return sets.size() == 1 ? dynamic_cast<CStageSetCatapult*>(sets[0]) : nullptr;
  }
  // Whether a player standing still at the point is asked to launch in one frame.
  bool Launches(float x, float y, float z) {
    CPlayer& player = *rig.room->player;
    player.mPos = FVECTOR{x, y, z, 1.0f};
    // Reset for each probe: a busy player is not asked, and a request left by an earlier probe
    // would count as a launch.
    player.mAction = eActNeutral;
    player.mLaunchRequest = 0;
    rig.Frame();
    return player.mLaunchRequest != 0;
  }

  StageSetRig rig;
};

TEST_F(CStageSetCatapultTest, TheBandStartsFiveBelowTheBoxTopAndIsTenHigh) {
  // Box at (0, 50, 0) of half sizes (100, 40, 100); the set at y 1000: the band is 1085 to 1095.
  ASSERT_NE(Make("hit box 0 50 0 100 40 100 pos 0 1000 0"), nullptr);
  struct Case {
    float x, y, z;
    bool launches;
  };
  // The point at y 90 lies in the band as it would be without the set's y of 1000, so it must not
  // launch.
  const Case cases[] = {
      {0.0f, 1086.0f, 0.0f, true},   {0.0f, 1094.0f, 0.0f, true},   {90.0f, 1090.0f, -90.0f, true},
      {0.0f, 1084.0f, 0.0f, false},  {0.0f, 1096.0f, 0.0f, false},  {0.0f, 90.0f, 0.0f, false},
      {110.0f, 1090.0f, 0.0f, false}, {0.0f, 1090.0f, -110.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Launches(c.x, c.y, c.z), c.launches) << c.x << " " << c.y << " " << c.z;
}

TEST_F(CStageSetCatapultTest, TheAreaTurnsWithTheBoxAndTheSetButTheOffsetDoesNot) {
  // A long box (300 by 20) turned 90 degrees by the set's rot: it lies along z.
  ASSERT_NE(Make("hit box 0 0 0 300 10 20 rot 0 90 0 pos 500 0 0"), nullptr);
  // The box top is at 10, so y 7 is inside the band of 5 to 15. 250 along z fits the turned half
  // length of 300; 250 along x would fit only an unturned box.
  EXPECT_TRUE(Launches(500.0f, 7.0f, 250.0f));
  EXPECT_FALSE(Launches(750.0f, 7.0f, 0.0f));
}

TEST_F(CStageSetCatapultTest, APlayerBusyOrAlreadyAskedIsNotAskedAgainAndStopSwitchesItOff) {
  CStageSetCatapult* set = Make("hit box 0 0 0 100 10 100");
  CPlayer& player = *rig.room->player;
  player.mPos = FVECTOR{0.0f, 7.0f, 0.0f, 1.0f};
  player.mAction = eActAttack;
  player.mLaunchRequest = 0;
  rig.Frame();
  EXPECT_EQ(player.mLaunchRequest, 0);
  set->Stop(0);
  EXPECT_FALSE(Launches(0.0f, 7.0f, 0.0f));
  set->Start(0);
  EXPECT_TRUE(Launches(0.0f, 7.0f, 0.0f));
}

TEST_F(CStageSetCatapultTest, AShapeOtherThanABoxIsReported) {
  AssertRecorder asserts;
  // The set is still made with the wrong shape; only the assert tells of it.
  ASSERT_NE(Make("hit sphere 0 0 0 50"), nullptr);
  EXPECT_TRUE(asserts.Saw("pParam->hit.shape == 1"));
}

}  // namespace
