/*
 * Starts light clips and steps them by hand to see when their light is in the manager's dynamic
 * chain, and where its path begins and ends. Clip builds a light that moves from x 10 to x 20;
 * LightShown plays one frame and tells whether the clip put its light at the head of the chain.
 */
#include "high/demo/CLightClip.h"

#include <gtest/gtest.h>

#include "tests/support/DemoFixture.h"

namespace {

class CLightClipTest : public test::DemoFixture {
 protected:
  CLightClip* Clip(uint8_t moveType, uint8_t type, float life) {
    auto* clip = AddClip<CLightClip>(AddTrack(TRACK_TYPE_LIGHT));
    clip->mMoveType = moveType;
    clip->mValidType = type;
    clip->mLife = life;
    clip->mSrcPos[0] = 10.0f;
    clip->mDstPos[0] = 20.0f;
    clip->mSrcForce = 2.0f;
    clip->mSrcRange = 4.0f;
    clip->mSrcRgb[1] = 200;
    return clip;
  }
  // A frame as the player runs it: the manager's chain is emptied, then the clip adds its light.
  bool LightShown(CLightClip* clip) {
    // The clip adds its light again on each frame it shines; without emptying the chain, the node
    // of the frame before would still be found.
    mLights.mDynamicLights.RemoveAll();
    clip->Update();
    return mLights.mDynamicLights.GetHead() == &clip->mLight.mNode;
  }
};

TEST_F(CLightClipTest, ALightThatRunsOnceGoesDarkAfterItsLife) {
  CLightClip* clip = Clip(LIGHT_MOVE_ONCE, 1, 3.0f);
  EXPECT_EQ(clip->GetLength(), 3.0f);
  ASSERT_TRUE(clip->Start());
  EXPECT_EQ(mLights.mDynamicLights.GetHead(), &clip->mLight.mNode);
  // The source's intensity and range are kept as 1 / v^2, the colour as it is.
  EXPECT_EQ(clip->mLight.mBlock.attenuation, 0.25f);
  // The force 2 gives 1 / 4 = 0.25 and the range 4 gives 1 / 16 = 0.0625.
  EXPECT_EQ(clip->mLight.mBlock.selection, 0.0625f);
  EXPECT_EQ(clip->mLight.mBlock.color[1], 200);
  EXPECT_TRUE(LightShown(clip));
  EXPECT_TRUE(LightShown(clip));
  // Life 3: two updates leave the light on, the third uses up the life and adds nothing.
  EXPECT_FALSE(LightShown(clip));
  EXPECT_EQ(clip->mRunning, 0);
  EXPECT_FALSE(LightShown(clip));
}

TEST_F(CLightClipTest, ABackAndForthLightSwapsItsEndsEveryLife) {
  CLightClip* clip = Clip(LIGHT_MOVE_PINGPONG, 1, 2.0f);
  // A light that swings back and forth has no end of its own, so its length is this large fixed
  // value and not the life of 2.
  EXPECT_EQ(clip->GetLength(), 100000.0f);
  ASSERT_TRUE(clip->Start());
  EXPECT_EQ(clip->mLight.mBlock.position[0], 10.0f);
  EXPECT_TRUE(LightShown(clip));
  EXPECT_TRUE(LightShown(clip));  // the life is over: it starts again from the destination
  EXPECT_EQ(clip->mReversed, 1);
  EXPECT_EQ(clip->mLight.mParam.startPosition[0], 20.0f);
  EXPECT_EQ(clip->mLight.mParam.endPosition[0], 10.0f);
  // The third and fourth updates use up the second life, which swaps the ends back.
  LightShown(clip);
  EXPECT_TRUE(LightShown(clip));
  EXPECT_EQ(clip->mReversed, 0);
  EXPECT_EQ(clip->mLight.mParam.startPosition[0], 10.0f);
}

TEST_F(CLightClipTest, TypeEightIsTheSpecialLight) {
  CLightClip* clip = Clip(LIGHT_MOVE_REPEAT, 8, 5.0f);
  ASSERT_TRUE(clip->Start());
  EXPECT_EQ(mLights.mpSpecial, &clip->mLight.mNode);
  EXPECT_EQ(mLights.mDynamicLights.GetHead(), nullptr);
  // Type 0 is accepted by Start but puts no light in the chain.
  CLightClip* none = Clip(LIGHT_MOVE_ONCE, 0, 5.0f);
  ASSERT_TRUE(none->Start());
  EXPECT_EQ(mLights.mDynamicLights.GetHead(), nullptr);
}

}  // namespace
