/*
 * Follows shots through their phases of launch, wait and dash, and checks the volley entry point
 * and the keys under which hits are booked. Shots made by the helper carry a slot, which sets
 * launch direction and waypoint, and a delay, which sets the length of the wait. A volley fired
 * without any lock skips both early phases.
 */
#include "game/chara/shell/CPl000Shl06.h"

#include <gtest/gtest.h>

#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

class LockShotTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Register(EFFECT_KIND_VALUE, {211, 512, 515, 906, 916});
    Register(1, {1375});
  }
  CPl000Shl06* Shot(int slot, float delay) {
    const FVECTOR start{kHere.x, kHere.y + 100.0f, kHere.z, 1.0f};
    const FVECTOR target{kHere.x, kHere.y + 100.0f, kHere.z + 900.0f, 1.0f};
    return CPl000Shl06::Create(owner.get(), &start, slot, nullptr, &target, delay, 0);
  }
};

TEST_F(LockShotTest, AVolleyShotDashesItsDelayAfterItsLaunchEnds) {
  struct Case {
    int slot;
    float delay;
    // The wait is the first whole number of frames above the delay: 7.5 gives 8 and 75 gives 76,
    // so a delay equal to the elapsed frames does not yet release the shot.
    int waitFrames;
  } cases[] = {{0, 7.5f, 8}, {9, 75.0f, 76}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    CPl000Shl06* shot = Shot(c.slot, c.delay);
    Frame();
    ASSERT_EQ(shot->mPhase, CPl000Shl06::PHASE_LAUNCH);
    int launch = 0;
    // The count includes the frame that leaves the phase, so 15 launch frames read as 16. The cap
    // of 40 ends the loop if the phase never changes.
    while (shot->mPhase == CPl000Shl06::PHASE_LAUNCH && launch < 40) {
      Frame();
      ++launch;
    }
    EXPECT_LE(launch, 16) << "the launch lasts at most 15 frames";
    int wait = 0;
    while (shot->mPhase == CPl000Shl06::PHASE_WAIT && wait < 200) {
      Frame();
      ++wait;
    }
    EXPECT_EQ(wait, c.waitFrames);
    EXPECT_EQ(shot->mPhase, CPl000Shl06::PHASE_DASH);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(LockShotTest, SlotEightLaunchesAlongSlotSevensDirection) {
  CPl000Shl06* seven = Shot(7, 10.0f);
  CPl000Shl06* eight = Shot(8, 10.0f);
  Frame();
  for (CPl000Shl06* shot : {seven, eight}) {
    EXPECT_FLOAT_EQ(shot->mLaunchDir.x, 40.0f);
    EXPECT_FLOAT_EQ(shot->mLaunchDir.y, 20.0f);
    EXPECT_FLOAT_EQ(shot->mLaunchDir.z, 10.0f);
  }
  // The two slots share the direction (40, 20, 10) but have waypoints mirrored in x, at -100 and
  // +100 from the start.
  EXPECT_FLOAT_EQ(eight->mWaypoint.x - kHere.x, -100.0f) << "its waypoint stays its own";
  EXPECT_FLOAT_EQ(seven->mWaypoint.x - kHere.x, 100.0f);
}

TEST_F(LockShotTest, WithoutAnyLockTheVolleyIsOneStraightShotThatDashesAtOnce) {
  FMATRIX muzzle;
  Vu0UnitMatrix(&muzzle);
  muzzle[3][0] = kHere.x + 54.0f;
  muzzle[3][1] = kHere.y + 100.0f;
  muzzle[3][2] = kHere.z;
  EXPECT_FALSE(CPl000Shl06::FireVolley(nullptr, &muzzle));
  ASSERT_TRUE(CPl000Shl06::FireVolley(owner.get(), &muzzle));
  // The flash is counted before any frame has run, so the volley call itself creates it.
  EXPECT_EQ(Effects(906), 1) << "the single flash";
  std::vector<CPl000Shl06*> shots = Live<CPl000Shl06>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(shots[0]->mTargetPoint.z, kHere.z + 1000.0f, 1e-3f);
  EXPECT_NEAR(shots[0]->mTargetPoint.y, kHere.y + 100.0f, 1e-3f);
  Frame();
  EXPECT_EQ(shots[0]->mPhase, CPl000Shl06::PHASE_DASH);
}

TEST_F(LockShotTest, HitsBookUnderAKeyOfTheirRow) {
  EXPECT_NE(CPl000Shl06::StyleKey(&rows[27]), CPl000Shl06::StyleKey(&rows[51]));
  for (int row : {27, 51}) {
    const uint64_t key = CPl000Shl06::StyleKey(&rows[row]);
    // Neither key may be 318 or lie in 500 to 608, both ends included.
    EXPECT_NE(key, 318u);
    EXPECT_TRUE(key < 500u || key > 608u);
  }
}

}  // namespace
