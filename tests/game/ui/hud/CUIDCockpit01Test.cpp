/*
 * Tests a vitality gauge that reads its value through a pointer and goes through numbered steps in
 * mSubStep. It widens (0), fills (1), then runs (2) until the vitality reaches 0; after that the
 * lag bar drains (3), the gauge narrows (4) and fades out (5), and 6 is the end. The tests change
 * the vitality, step frames and compare the width, fill, lag and shake with exact frame counts.
 */
#include "game/ui/hud/CUIDCockpit01.h"

#include <gtest/gtest.h>

#include "game/ui/UIDCommon.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/ScreenEnv.h"

namespace {

// The gauge is given the address of vitality_, so writing that member is the hit or the healing,
// and the next frame notices it.
class CUIDCockpit01Test : public ::testing::Test {
 protected:
  CUIDCockpit01* Create(int kind = 0, float maximum = 1000.0f) {
    CUIDCockpit01* gauge = CUIDCockpit01::Create(file_.get(), &vitality_, maximum, kind);
    EXPECT_NE(gauge, nullptr);
    return gauge;
  }
  // Frames until the gauge runs (open and filled).
  void Open(CUIDCockpit01* gauge) {
    // Limited to 200 frames, so a gauge that does not open fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 200 && gauge->mSubStep != 2; ++i) env.Frame();
    ASSERT_EQ(gauge->mSubStep, 2);
  }
  static const FMATRIX& Joint(CUIDCockpit01* gauge, int joint) {
    return gauge->GetLayout().GetModel()->GetWorldMatrices()[joint];
  }

  test::ScreenEnv env;
  test::LayoutRecord file_{formats::HudChunks()};
  float vitality_ = 500.0f;
};

TEST_F(CUIDCockpit01Test, TheGaugeWidensThenFillsUpToTheVitality) {
  vitality_ = 510.0f;
  CUIDCockpit01* gauge = Create();
  env.Frame();  // set-up
  EXPECT_FLOAT_EQ(gauge->mWidth, 0.12f);
  env.Frame();
  EXPECT_NEAR(gauge->mWidth, 0.14f, 1e-6f);
  // The frame that gave 0.14 is already the first. 44 steps of 0.02 make up the 0.88 to 1.0, and
  // one more is needed to get above it; the width is then set back to 1.0.
  int frames = 1;
  while (gauge->mSubStep == 0) {
    env.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 45) << "0.12 to above 1.0 by 0.02";
  EXPECT_FLOAT_EQ(gauge->mWidth, 1.0f);
  frames = 0;
  while (gauge->mSubStep == 1) {
    env.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 26) << "the fill passes 0.51 on its 26th step";
  // 510 of 1000; the step that passes it is cut back to the exact value.
  EXPECT_FLOAT_EQ(gauge->mFill, 0.51f);
  EXPECT_FLOAT_EQ(gauge->mShakeTimer, 5.0f) << "the small shake starts when the gauge is full";
  // The bar joint carries the fill as its x scale.
  env.Frame();
  EXPECT_FLOAT_EQ(Joint(gauge, 3).m[0][0], 0.51f);
}

TEST_F(CUIDCockpit01Test, HitsShakeItAndTheLagBarFollows) {
  CUIDCockpit01* gauge = Create();
  Open(gauge);
  // Lets the small shake from the opening run out, so the timers below belong to the hits.
  env.Frames(20);
  vitality_ = 451.0f;  // 49
  env.Frame();
  // The limit is 50: 49 shakes by 5 for 5 frames, 50 by 10 for 15 frames. The hit's own frame is
  // already counted off.
  EXPECT_EQ(gauge->mShakeAmp, 5);
  EXPECT_FLOAT_EQ(gauge->mShakeTimer, 4.0f);
  vitality_ = 401.0f;  // 50
  env.Frame();
  EXPECT_EQ(gauge->mShakeAmp, 10);
  EXPECT_FLOAT_EQ(gauge->mShakeTimer, 14.0f);
  EXPECT_FLOAT_EQ(gauge->mLag.value, 500.0f);
  // Healing snaps the lag bar.
  vitality_ = 450.0f;
  env.Frame();
  // The lag bar was still held at 500, so here the snap takes it down.
  EXPECT_FLOAT_EQ(gauge->mLag.value, 450.0f);
  EXPECT_FLOAT_EQ(gauge->mLagFill, 0.45f);
}

TEST_F(CUIDCockpit01Test, AtZeroTheLagDrainsThenTheGaugeNarrowsAndFades) {
  CUIDCockpit01* gauge = Create();
  Open(gauge);
  vitality_ = 0.0f;
  env.Frame();
  EXPECT_EQ(gauge->mSubStep, 3);
  EXPECT_FLOAT_EQ(gauge->mFill, 0.0f);
  env.Frame();
  EXPECT_FLOAT_EQ(gauge->mLag.value, 400.0f) << "100 a frame";
  env.Frames(4);
  EXPECT_FLOAT_EQ(gauge->mLag.value, 0.0f);
  // Five steps of 100 bring 500 to exactly 0; leaving this step takes a value below 0, and so one
  // frame more.
  EXPECT_EQ(gauge->mSubStep, 3) << "not yet below 0";
  env.Frame();
  EXPECT_EQ(gauge->mSubStep, 4);
  int narrowing = 0;
  while (gauge->mSubStep == 4) {
    env.Frame();
    ++narrowing;
  }
  EXPECT_EQ(narrowing, 18);
  // Back at the width the gauge opened from.
  EXPECT_FLOAT_EQ(gauge->mWidth, 0.12f);
  int fading = 0;
  while (gauge->mSubStep == 5) {
    env.Frame();
    ++fading;
  }
  EXPECT_EQ(fading, 32);
  EXPECT_EQ(gauge->GetLayout().GetModel()->GetPart(0)->alpha, 0);
  env.Frames(3);
  EXPECT_EQ(gauge->mSubStep, 6);
}

TEST_F(CUIDCockpit01Test, TheSecondTwinGaugeStands15BelowTheFirstShakeIncluded) {
  CUIDCockpit01* first = Create(1);
  // Both gauges read the same vitality_, so they open and fill in step and can be compared joint
  // by joint.
  CUIDCockpit01* second = Create(2);
  for (int i = 0; i < 80; ++i) env.Frame();
  for (int joint = 0; joint < 5; ++joint) {
    EXPECT_FLOAT_EQ(Joint(second, joint).m[3][1], Joint(first, joint).m[3][1] + 15.0f) << joint;
    EXPECT_FLOAT_EQ(Joint(second, joint).m[3][0], Joint(first, joint).m[3][0]) << joint;
  }
}

TEST_F(CUIDCockpit01Test, AMaximumOfZeroReadsAsAnEmptyGauge) {
  CUIDCockpit01* gauge = Create(0, 0.0f);
  for (int i = 0; i < 100; ++i) env.Frame();
  EXPECT_EQ(gauge->mSubStep, 2);
  // The vitality is still 500: with no maximum to divide by, the fill is 0 and the gauge still
  // gets to its running step.
  EXPECT_FLOAT_EQ(gauge->mFill, 0.0f);
}

TEST_F(CUIDCockpit01Test, AGaugeWithoutItsModelIsNotCreated) {
  test::LayoutRecord broken(formats::HudChunks(2));
  AssertRecorder asserts;
  EXPECT_EQ(CUIDCockpit01::Create(broken.get(), &vitality_, 1000.0f, 0), nullptr);
  EXPECT_TRUE(asserts.From("game/CUIDCockpit01"));
}

}  // namespace
