/*
 * Feeds the stylish-rank display from a counter that the test owns and checks the emblem, flash,
 * bar and fade move by move. The screen keeps a pointer to the counter, so a change made with Set
 * is seen in the next frame. A rise in rank or points starts the emblem's animation (state 1),
 * while a drop either switches at once or fades out (state 2) before the lower rank is taken.
 */
#include "game/ui/hud/CUIDStylishCombo.h"

#include <gtest/gtest.h>

#include "game/player/CStylishCount.h"
#include "game/ui/UIDCommon.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/ScreenEnv.h"

namespace {

class CUIDStylishComboTest : public ::testing::Test {
 protected:
  CUIDStylishCombo* Create() {
    CUIDStylishCombo* screen = CUIDStylishCombo::Create(file_.get());
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  void Set(int rank, float points) {
    count_.mRank = rank;
    count_.mPoints = points;
  }

  test::ScreenEnv env;
  test::LayoutRecord file_{formats::HudChunks()};
  CStylishCount count_;
};

TEST_F(CUIDStylishComboTest, NothingHappensUntilThePlayerHandsOverItsCounterAndRank0ShowsNothing) {
  CUIDStylishCombo* screen = Create();
  env.Frames(3);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  screen->SetStylishCount(&count_);  // a fresh counter: rank 0 with its restart points
  env.Frames(3);
  EXPECT_EQ(screen->mShown, 0) << "rank 0 has no emblem";
  EXPECT_EQ(screen->mBarShown, 0) << "nor a bar";
}

TEST_F(CUIDStylishComboTest, ARisingRankPlaysItsEmblemFlashesAtFrame10AndShowsTheBarAfter20) {
  CUIDStylishCombo* screen = Create();
  screen->SetStylishCount(&count_);
  Set(2, 0);
  env.Frames(5);
  Set(3, 0);
  env.Frame();
  EXPECT_EQ(screen->mShown, 3);
  EXPECT_EQ(screen->mState, 1);
  EXPECT_FLOAT_EQ(screen->GetLayout(3).GetFrame(), 1.0f) << "from frame 0, one frame a move";
  env.Frames(9);
  EXPECT_EQ(screen->mFlash, 0);
  env.Frame();  // frame 10.0
  // The flash starts at 255 and loses 6 in the same move. This is the eleventh move since the
  // rise: the first ended at frame 1.0, so the eleventh begins at 10.0.
  EXPECT_EQ(screen->mFlash, 255 - 6);
  env.Frames(10);
  EXPECT_EQ(screen->mBarShown, 0) << "frame 20 is not after 20";
  env.Frame();
  EXPECT_EQ(screen->mBarShown, 1);
}

TEST_F(CUIDStylishComboTest, ADropFromTheHighRanksSwitchesAtOnceAndAnyOtherFades) {
  CUIDStylishCombo* screen = Create();
  screen->SetStylishCount(&count_);
  Set(7, 100);
  env.Frames(5);
  Set(5, 100);
  env.Frame();
  EXPECT_EQ(screen->mShown, 5) << "the rank-5 emblem at once";
  EXPECT_EQ(screen->mState, 1);

  Set(4, 100);
  env.Frame();
  EXPECT_EQ(screen->mState, 2);
  EXPECT_EQ(screen->mAlpha, 128);
  env.Frame();
  EXPECT_EQ(screen->mAlpha, 124) << "4 a frame";
  // State 2 has now lasted 31 frames, counting the one that entered it at alpha 128; the next
  // frame ends it.
  env.Frames(29);
  EXPECT_EQ(screen->mState, 2);
  env.Frame();
  EXPECT_EQ(screen->mState, 0) << "after the 30-frame timer";
  env.Frame();
  EXPECT_EQ(screen->mShown, 4);
  EXPECT_EQ(screen->mState, 0) << "nothing until the rank or the points rise";

  // Points rising while the emblem fades bring it back.
  Set(4, 150);
  env.Frame();
  ASSERT_EQ(screen->mState, 1);
  // Only the rank drops and the points stay at 150, so nothing rises and the emblem fades.
  Set(3, 150);
  env.Frames(3);
  ASSERT_EQ(screen->mState, 2);
  Set(3, 200);
  env.Frame();
  EXPECT_EQ(screen->mState, 1);
  EXPECT_EQ(screen->mShown, 3);
  EXPECT_FLOAT_EQ(screen->GetLayout(3).GetFrame(), 1.0f) << "restarted";
}

TEST_F(CUIDStylishComboTest, TheBarTurnsYellowAt315PointsAndIsThenWide28) {
  CUIDStylishCombo* screen = Create();
  screen->SetStylishCount(&count_);
  // One point below the limit: 315 points give 0.45, as 315 / 700 does, and 314 give just under
  // 0.449.
  Set(1, 314);
  env.Frame();
  EXPECT_LT(screen->GetRatio(), 0.45f);
  EXPECT_LE(screen->mPulse, 80);
  Set(1, 315);
  env.Frame();
  EXPECT_FLOAT_EQ(screen->GetRatio(), 0.45f);
  // 0.45 * 64 is 28.8, and the cast drops the fraction.
  EXPECT_EQ(static_cast<int>(screen->GetRatio() * 64), 28);
  EXPECT_GE(screen->mPulse, 190);
}

}  // namespace
