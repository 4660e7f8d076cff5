/*
 * Launches missiles from numbered slots and checks the climb point, the steering limit, the
 * lifetime, the booking of hits and the conversion of angles. A missile's climb point is worked
 * out in its first frame from the main player's position and yaw, with the slot choosing the roll
 * around a ring. The tests therefore set the player before that frame and read the missile after
 * it.
 */
#include "game/chara/shell/CPl000Shl08.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/core/CGameMediator.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

class MissileTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Register(EFFECT_KIND_VALUE, {484, 540});
  }
  CPl000Shl08* Launch(uint8_t slot, float targetDistance = 1500.0f) {
    const FVECTOR start{kHere.x, kHere.y + 100.0f, kHere.z, 1.0f};
    const FVECTOR target{kHere.x, kHere.y, kHere.z + targetDistance, 1.0f};
    return CPl000Shl08::Create(owner.get(), &start, &target, 1, slot);
  }
};

TEST_F(MissileTest, TenSlotsClimbToTenPointsOfTheRing) {
  // Slots come in pairs of opposite roll. Slot 0 at -18 degrees gives x + 300 * 0.309 = 92.7 and y
  // 300 * 0.951 + 50 = 335.3 from the player.
  const float rollDegrees[10] = {-18, 18, -54, 54, -90, 90, -36, 36, -72, 72};
  Player()->mVector[0].y = 0.0f;
  std::vector<CPl000Shl08*> missiles;
  for (uint8_t slot = 0; slot < 10; ++slot) missiles.push_back(Launch(slot));
  Frame();
  for (uint8_t slot = 0; slot < 10; ++slot) {
    SCOPED_TRACE(int{slot});
    const float r = rollDegrees[slot] * 3.14159265f / 180.0f;
    // (0, 300, 300) turned about z by the roll, raised by 50, from the main player.
    EXPECT_NEAR(missiles[slot]->mClimb.x, kHere.x - 300.0f * std::sin(r), 0.05f);
    EXPECT_NEAR(missiles[slot]->mClimb.y, kHere.y + 300.0f * std::cos(r) + 50.0f, 0.05f);
    EXPECT_NEAR(missiles[slot]->mClimb.z, kHere.z + 300.0f, 0.05f);
  }
}

TEST_F(MissileTest, TheMainPlayersTurnTurnsTheRing) {
  Player()->mVector[0].y = 3.14159265f / 2.0f;  // facing +x
  CPl000Shl08* missile = Launch(4);                // roll -90: the offset (300, 0, 300)
  Frame();
  // The yaw of a quarter turn takes (300, 0, 300) to (300, 0, -300); the lift of 50 is added to y
  // and is not affected by the turn.
  EXPECT_NEAR(missile->mClimb.x, kHere.x + 300.0f, 0.05f);
  EXPECT_NEAR(missile->mClimb.y, kHere.y + 50.0f, 0.05f);
  EXPECT_NEAR(missile->mClimb.z, kHere.z - 300.0f, 0.05f);
}

TEST_F(MissileTest, AMissileWithoutLockOnTargetsExplodesWithin300Frames) {
  CPl000Shl08* missile = Launch(0, 600.0f);
  Frame();
  ASSERT_TRUE(Running(missile));
  int frames = 0;
  // The cap lies above the 301 allowed below, so a missile that never explodes fails the check
  // without hanging the test.
  while (Effects(484) == 0 && frames < 320) {
    Frame();
    ++frames;
  }
  EXPECT_LE(frames, 301) << "the lifetime of 300 frames at the latest";
  EXPECT_EQ(Effects(484), 1);
  Frames(10);
  EXPECT_FALSE(Running(missile));
}

TEST_F(MissileTest, TheTurnGrowsBy1820AndJumpsToItsLimitFrom25487) {
  CPl000Shl08* missile = Launch(0);
  Frame();
  struct Case {
    int16_t before;
    int16_t after;
  } cases[] = {{2400, 4220}, {25486, 27306}, {25487, 27307}, {27307, 27307}};
  // 25486 + 1820 = 27306 stays just under the limit of 27307, while 25487 reaches it exactly, and
  // a value already at the limit stays there.
  for (const Case& c : cases) {
    missile->mMove.maxTurn = c.before;
    // Half a frame is left, so the next frame runs the timer out, applies one step of growth and
    // refills it to 60.
    missile->mTurnTimer = 0.5f;
    // Set anew for each case so that the missile cannot reach the end of its life in the middle of
    // the table.
    missile->mLifetime = 100.0f;
    Frame();
    EXPECT_EQ(missile->mMove.maxTurn, c.after) << c.before;
    EXPECT_FLOAT_EQ(missile->mTurnTimer, 60.0f);
  }
}

TEST_F(MissileTest, WithoutTheMainPlayerTheMissileIsReportedAndGone) {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* main = mediator->mpPlayer[PL_MAIN];
  mediator->mpPlayer[PL_MAIN] = nullptr;
  AssertRecorder asserts;
  CPl000Shl08* missile = Launch(0);
  Frame();
  EXPECT_FALSE(Running(missile));
  EXPECT_TRUE(asserts.Saw("pPlayer"));
  // The mediator is shared with the fixture, so the main player has to be put back before the
  // tear-down.
  mediator->mpPlayer[PL_MAIN] = main;
}

TEST_F(MissileTest, HitsBookUnderAKeyOfTheirRowApartFromTheCharactersOwnKeys) {
  std::set<uint64_t> keys;
  for (int row = 0; row < kRows; ++row) keys.insert(CPl000Shl08::StyleKey(&rows[row]));
  // Equal sizes mean that no two rows share a key, since the set would drop a duplicate.
  EXPECT_EQ(keys.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(keys.count(318), 0u);
  for (uint64_t k = 500; k <= 608; ++k) EXPECT_EQ(keys.count(k), 0u) << k;
  CPl000Shl08* missile = Launch(0);
  Frame();
  missile->HitFeedback(&rows[46], 50.0f, 1.0f, 1.0f, 0);
  const std::vector<uint64_t> booked = owner->BookedKeys();
  EXPECT_NE(std::find(booked.begin(), booked.end(), CPl000Shl08::StyleKey(&rows[46])), booked.end());
}

TEST(MissileAngleTest, AnglesRoundByAddingAHalfAndCuttingTowardZero) {
  // A full turn is 65536 steps, and the result wraps to 16 bits. -90 gives -16384 + 0.5, cut to
  // -16383; 180 gives 32768, which wraps to -32768; -1080 gives -196607.5, cut to -196607, which
  // wraps to 1. At the small end 0.002 degrees is 0.36 steps and stays 0, while 0.003 is 0.55 and
  // becomes 1.
  struct Case {
    float degrees;
    int16_t angle;
  } cases[] = {{0.0f, 0},       {90.0f, 16384},  {-90.0f, -16383}, {180.0f, -32768}, {-180.0f, -32767},
               {360.0f, 0},     {720.0f, 0},     {1080.0f, 0},     {-1080.0f, 1},    {1079.0f, -182},
               {0.002f, 0},     {0.003f, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CPl000Shl08::AngleFromDegrees(c.degrees), c.angle) << c.degrees;
    EXPECT_EQ(CPl000Shl08::AngleFromRadians(c.degrees * 3.14159265358979f / 180.0f), c.angle) << c.degrees;
  }
}

}  // namespace
