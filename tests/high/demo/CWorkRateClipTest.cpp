/*
 * Runs work-rate clips by hand through Start, Update and End and reads the outcome from the global
 * gWorkRate.mRate. Slot 1 is shared by the clips that run together, and a linear clip's countdown
 * in mRemain slows with it. The fixture's Clip() puts the clips of a test on one track.
 */
#include "high/demo/CWorkRateClip.h"

#include <gtest/gtest.h>

#include "high/work/CWorkRate.h"
#include "tests/support/DemoFixture.h"

namespace {

class CWorkRateClipTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    mTrack = &AddTrack(TRACK_TYPE_WORKRATE);
  }
  // The source value is fixed at 1, so a ramp leaves from the normal rate towards target.
  CWorkRateClip* Clip(uint8_t type, float life, float target) {
    auto* clip = AddClip<CWorkRateClip>(*mTrack);
    clip->mChangeType = type;
    clip->mLife = life;
    clip->mSrcValue = 1.0f;
    clip->mDistValue = target;
    return clip;
  }
  CTrack* mTrack = nullptr;
};

TEST_F(CWorkRateClipTest, DirectClipsMultiplyTheCutsceneRate) {
  CWorkRateClip* first = Clip(WORKRATE_CHANGE_DIRECT, 60.0f, 0.5f);
  CWorkRateClip* second = Clip(WORKRATE_CHANGE_DIRECT, 60.0f, 0.5f);
  ASSERT_TRUE(first->Start());
  EXPECT_EQ(gWorkRate.mRate[1], 0.5f);
  ASSERT_TRUE(second->Start());
  EXPECT_EQ(gWorkRate.mRate[1], 0.25f);
  first->Update();
  EXPECT_EQ(gWorkRate.mRate[1], 0.25f);
  first->End();  // the first to end makes the rate whole again
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);
}

TEST_F(CWorkRateClipTest, ALinearClipRampsAndCountsDownByTheChangedRate) {
  CWorkRateClip* clip = Clip(WORKRATE_CHANGE_LINEAR, 20.0f, 0.5f);
  ASSERT_TRUE(clip->Start());
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);
  EXPECT_EQ(clip->mRemain, 20.0f);
  // The countdown comes before the ramp: 11 - 1 = 10 of 20 left, so the rate is 1 + (0.5 - 1) *
  // 0.5 = 0.75.
  clip->mRemain = 11.0f;
  clip->Update();  // half of the life left
  EXPECT_EQ(clip->mRemain, 10.0f);
  EXPECT_EQ(gWorkRate.mRate[1], 0.75f);
  // Now the step is the 0.75 just set: 10 - 0.75 = 9.25.
  clip->Update();
  EXPECT_EQ(clip->mRemain, 9.25f);
  clip->mRemain = 0.5f;
  clip->Update();  // below 0: the end
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);
}

TEST_F(CWorkRateClipTest, ARampWithoutLengthTakesItsTarget) {
  CWorkRateClip* clip = Clip(WORKRATE_CHANGE_LINEAR, 0.0f, 0.5f);
  ASSERT_TRUE(clip->Start());
  // With no life, a step of any size would take mRemain below 0 and end the clip, putting the rate
  // back to 1.
  gWorkRate.mRate[2] = 0.0f;  // the clock waits for the stream: nothing counts down
  clip->Update();
  EXPECT_EQ(gWorkRate.mRate[1], 0.5f);
}

TEST_F(CWorkRateClipTest, ATinyScaleRefusesTheStart) {
  CWorkRateClip* clip = Clip(WORKRATE_CHANGE_DIRECT, 60.0f, 0.5f);
  for (float scale : {0.0f, 0.0001f, -0.0001f}) {
    clip->mScale = scale;
    EXPECT_FALSE(clip->Start()) << scale;
  }
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);
}

}  // namespace
