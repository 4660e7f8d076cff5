/*
 * Tests a shot arrow from the bow to its removal. Nock makes an arrow on two joints of the archer,
 * bow().Set gives the nock flag and the trigger, and Frame runs one frame, optionally feeding the
 * arrow collision results for the scenery, for a deflecting player attack and for its head. The
 * arrow goes from nocked to flying on trigger 2, then either hits something and is removed the
 * frame after, or is deflected and fades out. The archer, the player and the trail may each
 * disappear before the arrow does, and several tests check that it copes.
 */
#include "game/enemy/CEmShl000.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "high/work/CMtRandom.h"
#include "tests/game/enemy/ArrowFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"

namespace {

using test::ArrowTest;

TEST_F(ArrowTest, ASingleArrowStaysNockedUntilTheReleaseSignal) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  EXPECT_EQ(Effects(294), 1) << "the trail";
  for (int trigger : {0, 1, 3, 4, 5}) {
    bow().Set(1, trigger);
    Frame(arrow);
    ASSERT_TRUE(Running(arrow));
    EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_NOCKED);
  }
  EXPECT_FLOAT_EQ(arrow->mTipPos.y, 100.0f);
  EXPECT_FLOAT_EQ(arrow->mScale.z, 50.0f) << "the length is the joints' distance";
  EXPECT_EQ(arrow->GetCollision().GetActiveCount(), 0);

  bow().Set(1, 2);
  Frame(arrow);
  EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0);
  // No collision entry is active while the arrow is nocked; launching switches on three.
  EXPECT_EQ(arrow->GetCollision().GetActiveCount(), 3);
  EXPECT_EQ(Effects(167), 1) << "the launch flash";
  EXPECT_EQ(arrow->mPos.z, archer->mPos.z) << "the actor stands where the archer stood";

  // The length grows by one a frame up to half as long again.
  EXPECT_FLOAT_EQ(arrow->mScale.z, 51.0f);
  // Growth from 50 by one a frame reaches the cap of 1.5 x 50 = 75 after 25 frames; the 40 run
  // here go past it to show that it holds.
  for (int i = 0; i < 40; ++i) Frame(arrow);
  EXPECT_FLOAT_EQ(arrow->mScale.z, 75.0f);
}

TEST_F(ArrowTest, LosingTheNockOrTheArcherRemovesANockedArrow) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  CEffectBase* trail = arrow->mTrail.Get();
  ASSERT_NE(trail, nullptr);
  bow().Set(0, 0);
  Frame(arrow);
  EXPECT_FALSE(Running(arrow));
  EXPECT_NE(trail->mEndState, EFFECT_RUNNING) << "the trail goes with it";

  bow().Set(1, 0);
  CEmShl000* second = Nock(0, 100, 0, 0, 100, -50);
  // Here the nock stays set and the archer alone ends, so the removal has to come from the
  // archer's state.
  archer->End();
  Frame(second);
  EXPECT_FALSE(Running(second));
}

// The archer ends and its memory goes while its arrow flies: the arrow flies on and, striking the
// scenery, tells no one.
TEST_F(ArrowTest, AnArrowWhoseArcherWentFliesOnAndTellsNoOne) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  bow().Set(1, 2);
  Frame(arrow);
  ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  archer.reset();
  const float z = arrow->mTipPos.z;
  Frame(arrow);
  EXPECT_TRUE(arrow->mOwnerActor.IsEmpty());
  EXPECT_GT(arrow->mTipPos.z, z) << "still flying";
  const int breaks = Effects(5);
  Frame(arrow, 0x40);
  EXPECT_EQ(Effects(5), breaks + 1);
  Frame(arrow);
  EXPECT_FALSE(Running(arrow));
}

// The fly-by sound is taken (once per arrow) the first frame the arrow checks within 500.
TEST_F(ArrowTest, TheFlyByComesTheFirstTimeTheArrowIsWithin500) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  Player()->mPos = FVECTOR{0.0f, 100.0f, 700.0f, 1.0f};
  bow().Set(1, 2);
  int frames = 0;
  bool whooshAt = false;
  float distanceAtWhoosh = 0.0f;
  float distanceBefore = 0.0f;
  float previous = 0.0f;
  while (Running(arrow) && frames < 60) {
    // Taken before the frame, because the arrow checks its distance before it moves; the value
    // after the frame would be one step too near.
    const float before = Vu0Distance(&Player()->mPos, &arrow->mTipPos);
    Frame(arrow);
    ++frames;
    if (!whooshAt && arrow->mWhooshDone != 0) {
      whooshAt = true;
      distanceAtWhoosh = before;
      distanceBefore = previous;
    }
    previous = before;
  }
  ASSERT_TRUE(whooshAt);
  EXPECT_LT(distanceAtWhoosh, 500.0f) << "measured where the arrow stood when it checked";
  EXPECT_GE(distanceBefore, 500.0f) << "not a frame earlier";
}

TEST_F(ArrowTest, CollisionResultsEndOrDeflectTheArrow) {
  struct Case {
    const char* name;
    uint32_t scenery, deflect, head;
    int landed;
    int effect;
    bool removedNextFrame;
  };
  const Case cases[] = {
      {"the tip struck the scenery", 0x40, 0, 0, 1, 5, true},
      {"a player attack deflected it", 0, 0x10000, 0, 0, 55, false},
      {"the head struck the player", 0, 0, 0x2, 1, 82, true},
      {"the head met the player's guard", 0, 0, 0x1, 1, 82, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archer->landed = 0;
    CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
    bow().Set(1, 2);
    Frame(arrow);
    ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
    // Counted just before the hit, so effects left by earlier cases do not enter the comparison.
    const int effectsBefore = Effects(c.effect);
    Frame(arrow, c.scenery, c.deflect, c.head);
    EXPECT_EQ(archer->landed, c.landed);
    EXPECT_EQ(Effects(c.effect), effectsBefore + 1);
    Frame(arrow);
    EXPECT_EQ(Running(arrow), !c.removedNextFrame);
    if (Running(arrow)) {
      // Deflected: it no longer reads results or moves, and fades out over its last 25 frames.
      EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_DEFLECTED);
      const FVECTOR tip = arrow->mTipPos;
      float alpha = arrow->mAlpha;
      for (int i = 0; i < 23; ++i) {
        // These results would end a flying arrow; a deflected one must go on fading as if they
        // were not there.
        Frame(arrow, 0x40, 0, 0x2);
        EXPECT_LT(arrow->mAlpha, alpha);
        alpha = arrow->mAlpha;
      }
      // One frame before the loop and 23 in it leave at most about two fade steps of 5.12; the
      // 0.01 allows for rounding.
      EXPECT_LT(alpha, 2.0f * 5.12f + 0.01f);
      EXPECT_EQ(arrow->mTipPos.z, tip.z);
      EXPECT_EQ(archer->landed, 0);
      int more = 0;
      while (Running(arrow) && more < 10) {
        Frame(arrow);
        ++more;
      }
      EXPECT_LE(more, 5) << "removed once its frames are used up";
    }
    bow().Set(1, 0);
  }
}

TEST_F(ArrowTest, WithoutAPlayerTheArrowStillFliesAndAHitTellsNoOne) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 0, -30);  // steep: a lob, if there were a player
  // Removed after nocking and before the launch frame, since the arrow picks its landing point
  // when it launches.
  room->mediator.mpPlayer[PL_MAIN] = nullptr;
  bow().Set(1, 2);
  Frame(arrow);
  ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0) << "no landing point without a player: a flat shot";
  const float z = arrow->mTipPos.z;
  Frame(arrow);
  EXPECT_GT(arrow->mTipPos.z, z);
  AssertRecorder asserts;
  Frame(arrow, 0, 0, 0x2);
  EXPECT_EQ(archer->landed, 1);
  EXPECT_TRUE(asserts.Saw("pPlayer"));
  Frame(arrow);
  EXPECT_FALSE(Running(arrow));
  room->mediator.mpPlayer[PL_MAIN] = room->player.get();
}

TEST_F(ArrowTest, SteepShotsLobOntoTheirLandingPoint) {
  // The landing point lies along the line from the player toward the archer: offsets of the
  // table entries 0, 4, 8 and 12 (200, -150, 100, 0).
  struct Case {
    const char* name;
    uint8_t red;
    float offset;  // -1000: by the random draw
  };
  const Case cases[] = {{"normal: by the draw", 0, -1000.0f}, {"red: on the player", 2, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player()->mPos = FVECTOR{0.0f, 0.0f, 600.0f, 1.0f};
    CEmShl000* arrow = Nock(0, 100, 0, 0, 0, -30, c.red);
    float offset = c.offset;
    if (offset == -1000.0f) {
      // A copy of the generator, so looking at the next draw does not use it up and the launch
      // gets the same number.
      CMtRandom peek = gMtRandom;
      const float kOffsets[] = {200.0f, 0, 0, 0, -150.0f, 0, 0, 0, 100.0f, 0, 0, 0, 0.0f};
      // The mask keeps bits 2 and 3, which gives index 0, 4, 8 or 12; a draw of 7 becomes 4 and so
      // -150.
      offset = kOffsets[peek.GetU32() & 0xC];
    }
    // The landing point: from the player toward the tip at launch (0, 100, 0) by the offset.
    const float toTip = std::sqrt(100.0f * 100.0f + 600.0f * 600.0f);
    // For offset 200, with toTip about 608.3, the point is y = 32.9 and z = 600 - 197.3 = 402.7; a
    // negative offset puts it beyond the player.
    const float landingY = offset * 100.0f / toTip;
    const float landingZ = 600.0f - offset * 600.0f / toTip;
    bow().Set(1, 2);
    Frame(arrow);
    ASSERT_EQ(arrow->mLob, 1);
    float stepZ = 0.0f;
    // Runs until the arrow is falling and has come down to the landing height; the count of 200
    // stops a shot that never does.
    for (int i = 0; i < 200 && !(arrow->GetDirection().y < 0.0f && arrow->mTipPos.y <= landingY); ++i) {
      const float z = arrow->mTipPos.z;
      Frame(arrow);
      stepZ = arrow->mTipPos.z - z;
    }
    // Frame by frame the arc lands within about a frame's travel of the point.
    EXPECT_NEAR(arrow->mTipPos.z, landingZ, 2.0f * std::fabs(stepZ) + 1.0f);
    bow().Set(1, 0);
    Frame(arrow, 0x40);
    Frame(arrow);
  }
}

TEST_F(ArrowTest, AStraightUpShotFliesFlat) {
  // The joints differ in height alone, so there is no horizontal direction to aim a lob along; a
  // division by that zero would show in the finite check.
  CEmShl000* arrow = Nock(0, 100, 0, 0, 0, 0);
  bow().Set(1, 2);
  Frame(arrow);
  ASSERT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
  EXPECT_EQ(arrow->mLob, 0);
  EXPECT_TRUE(std::isfinite(arrow->mTipPos.y));
  EXPECT_EQ(arrow->mMove.speed, 35.0f);
}

// The trail ends while an event holds the shells and another effect takes its memory: the
// arrow's end must not kill that one.
TEST_F(ArrowTest, AnEndedTrailsMemoryTakenByAnotherEffectIsLeftAloneByTheArrow) {
  CEmShl000* arrow = Nock(0, 100, 0, 0, 100, -50);
  CEffectBase* trail = arrow->mTrail.Get();
  ASSERT_NE(trail, nullptr);
  const uintptr_t at = test::Address(trail);
  CEffectBase* stranger = nullptr;
  {
    // With the enemies paused the arrow cannot react while its trail ends and the memory changes
    // hands.
    test::PauseEnemies pause;
    stranger = test::EndAndTakeOver(trail, [&] { Frame(); });
  }
  ASSERT_NE(stranger, nullptr) << "the trail was not freed";
  ASSERT_EQ(test::Address(stranger), at) << "the effect heap gave the trail's blocks to the next effect";
  Frame(arrow);
  // The handle must have noticed the end; the raw address now belongs to the stranger.
  EXPECT_EQ(arrow->mTrail.Get(), nullptr);
  arrow->RequestKill();
  Frame();
  EXPECT_FALSE(stranger->IsGone()) << "the arrow killed the effect in its trail's memory";
}

}  // namespace
