#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using namespace test;

struct Em035Move : Em035 {
  // A boss held still at the origin with the player `distance` ahead.
  CEm035* MakeAt(int fight, int rank = 0, float distance = 2000.0f) {
    return MakeStill(fight, rank, FVECTOR{0.0f, 0.0f, distance, 1.0f});
  }
  // Starts the think (its step 0) and counts the frames of its later steps until it switches.
  static int FramesOf(CEm035* e, int think, int most = 2000) {
    e->mThinkNo = think;
    e->mThinkStep = 0;
    e->RunThink();
    int frames = 0;
    while (e->mThinkNo == think && frames < most) {
      e->RunThink();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Em035Move, TheTimedMovementThinksLastTheirTimeThenWalk) {
  struct Case {
    int think;
    int frames;  // the timer's frames, then the one that takes it below 0
  } cases[] = {{25, 361}, {29, 361}, {31, 241}};
  for (const Case& c : cases) {
    CEm035* e = MakeAt(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FramesOf(e, c.think), c.frames) << c.think;
    EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK) << c.think;
  }
}

TEST_F(Em035Move, TheStrafeApproachesOnlyFromAfarAndEndsWhenPushed) {
  CEm035* e = MakeAt(0, 0, 2000.0f);
  ASSERT_NE(e, nullptr);
  e->mThinkNo = 29;
  e->mThinkStep = 0;
  e->RunThink();
  EXPECT_TRUE(e->mActionNo == 89 || e->mActionNo == 90);
  for (int i = 0; i < 10; ++i) e->RunThink();
  EXPECT_NEAR(e->mPos.z, 10.0f, 1e-3f);  // 1 a frame step toward a far player

  CEm035* near = MakeAt(0, 0, 400.0f);
  ASSERT_NE(near, nullptr);
  near->mThinkNo = 29;
  near->mThinkStep = 0;
  near->RunThink();
  for (int i = 0; i < 10; ++i) near->RunThink();
  EXPECT_FLOAT_EQ(near->mPos.z, 0.0f);
  // A push of 1 keeps it; a push over 1 on either axis ends it.
  near->mPushVector = FVECTOR{1.0f, 0.0f, -1.0f, 0.0f};
  near->RunThink();
  EXPECT_EQ(near->mThinkNo, 29);
  near->mPushVector = FVECTOR{0.0f, 0.0f, -1.5f, 0.0f};
  near->RunThink();
  EXPECT_EQ(near->mThinkNo, EM035_THINK_WALK);
}

TEST_F(Em035Move, TheCounterWaitsTheRanksDelayAfterARepelledHit) {
  const int delay[5] = {15, 10, 8, 5, 5};
  for (int rank = 0; rank < 5; ++rank) {
    CEm035* e = MakeAt(0, rank);
    ASSERT_NE(e, nullptr);
    e->mThinkNo = EM035_THINK_COUNTER;
    e->mThinkStep = 0;
    e->RunThink();
    EXPECT_EQ(e->mActionNo, 81);
    for (int i = 0; i < 3; ++i) e->RunThink();
    EXPECT_EQ(e->mThinkNo, EM035_THINK_COUNTER);
    // A repelled hit clears the delay; the counter follows once it passes the rank's delay, even
    // with the guard's action over.
    e->mGuardHit = 1;
    e->mCounterDelay = 0.0f;
    e->mActionNo = EM035_ACT_END;
    int frames = 0;
    while (e->mThinkNo == EM035_THINK_COUNTER && frames < 100) {
      e->RunThink();
      ++frames;
    }
    EXPECT_EQ(frames, delay[rank] + 1) << rank;
    EXPECT_NE(e->mThinkNo, EM035_THINK_COUNTER);
  }
  // Without a repelled hit the guard simply ends with its action.
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  e->mThinkNo = EM035_THINK_COUNTER;
  e->mThinkStep = 0;
  e->RunThink();
  e->mActionNo = EM035_ACT_END;
  e->RunThink();
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);
}

TEST_F(Em035Move, AFlinchTakingMoreHitsThanItsLimitTurnsIntoAGuard) {
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  e->mThinkNo = EM035_THINK_FLINCH;
  e->mThinkStep = 0;
  e->RunThink();
  EXPECT_TRUE(e->mActionNo == 2 || e->mActionNo == 17);
  e->mFlinchHitsMax = 12.0f;
  e->mFlinchHits = 12.0f;
  e->RunThink();
  EXPECT_EQ(e->mThinkNo, EM035_THINK_FLINCH);
  e->mFlinchHits = 13.0f;
  e->RunThink();
  EXPECT_EQ(e->mThinkNo, EM035_THINK_GUARD);

  e->mThinkNo = EM035_THINK_FLINCH_B;
  e->mThinkStep = 0;
  e->RunThink();
  EXPECT_EQ(e->mActionNo, 3);
  e->mFlinchHits = 0.0f;
  e->mActionNo = EM035_ACT_END;
  e->RunThink();
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);
}

TEST_F(Em035Move, CombosStepOnTriggersAndEnds) {
  CEm035* e = MakeAt(0);
  ASSERT_NE(e, nullptr);
  e->mThinkNo = 37;
  e->mThinkStep = 0;
  e->RunThink();
  EXPECT_EQ(e->mActionNo, 27);
  e->RunThink();  // no trigger, no end: nothing
  EXPECT_EQ(e->mActionNo, 27);
  e->mActionNo = EM035_ACT_END;
  e->RunThink();  // an end does not pass a trigger step
  EXPECT_EQ(e->mActionNo, EM035_ACT_END);
  e->mThinkStep = 2;  // past the trigger: the end starts 71, then think 23
  e->RunThink();
  EXPECT_EQ(e->mActionNo, 71);
  e->mActionNo = EM035_ACT_END;
  e->RunThink();
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);
}

TEST_F(Em035Move, AttackThinksWithoutAPlayerGiveWayToTheWalk) {
  for (int think : {33, 42, 46, 57, 63, 68}) {
    CEm035* e = MakeAt(2);
    ASSERT_NE(e, nullptr);
    room.mediator.mpPlayer[PL_MAIN] = nullptr;
    AssertRecorder asserts;
    e->mThinkNo = think;
    e->mThinkStep = 0;
    e->RunThink();
    EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK) << think;
    EXPECT_TRUE(asserts.Saw("pPlayer")) << think;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  }
}

}  // namespace
