/*
 * Plays small cutscene packages, each with one model and one hide track, and checks what the hide
 * clips do to the model's parts, alpha and shadow mode. PlayHide puts the clip text into the
 * package and loads it into the player; Frame and RunTo then move the player's clock, and the
 * results are read from the model work of track 0.
 */
#include "high/demo/CHideClip.h"

#include <gtest/gtest.h>

#include <string>

#include "high/demo/CDemoModelWork.h"
#include "tests/support/DemoFixture.h"
#include "formats/MotionWriter.h"

namespace {

class CHideClipTest : public test::DemoFixture {
 protected:
  bool PlayHide(const std::string& hideText, const std::string& modelKeys = "") {
    formats::DemoPackageSpec package;
    package.script = "# Load Model 0 m Hide 0 h # Set Model 0 m Hide 0 h # End";
    package.params = {{"m", "# Clip Model mdl Texture tex Shadow shw " + modelKeys + " # End"}, {"h", hideText}};
    formats::MdlSpec spec = formats::ChainSpec(3);
    spec.parts.assign(2, formats::MdlPartSpec{});
    package.models = ModelResources(spec);
    formats::HideSpec hide;
    hide.start = 0.0f;
    hide.end = 10.0f;
    // Only part 0 is marked as having a channel, so the one channel below is its own: shown from
    // frame 0, hidden from frame 3.
    hide.partFlags = {1, 0};
    hide.channels = {formats::SwitchChannel({{0, true}, {3, false}})};
    package.hides = {{"blink", formats::WriteHide(hide)}};
    return Init(package);
  }
  void RunTo(float t) {
    // Frame moves the clock on by one, so it is set one short of the wanted frame.
    mDemo.mTime = t - 1.0f;
    Frame();
  }
};

TEST_F(CHideClipTest, AlphaBlendsOverTheLife) {
  ASSERT_TRUE(PlayHide("# Clip AlphaChange 2 AlphaStart 64 AlphaEnd 128 Life 60 SkipFrame 0 CutFrame 0 # End"));
  Frame();
  CModel* model = ModelWork(0)->GetModel();
  RunTo(30.0f);
  // Halfway through the life of 60: 64 + (128 - 64) x 30 / 60 = 96.
  EXPECT_EQ(model->GetPart(0)->alpha, 96);
  EXPECT_EQ(model->GetPart(1)->alpha, 96);
  EXPECT_NE(model->mFlags & MDL_FLAG_ALPHA, 0u);
}

TEST_F(CHideClipTest, KindsHideAndShowEveryPart) {
  ASSERT_TRUE(PlayHide("# Clip HideKind H # End # Clip HideKind D SetFrame 10 # End"));
  Frame();

  CModel* model = ModelWork(0)->GetModel();
  EXPECT_FALSE(model->IsPartVisible(0));
  EXPECT_FALSE(model->IsPartVisible(1));
  // The second clip is set to frame 10, so its D undoes the H of the first from here on.
  RunTo(10.0f);
  EXPECT_TRUE(model->IsPartVisible(0));
  EXPECT_TRUE(model->IsPartVisible(1));
}

TEST_F(CHideClipTest, TheHideAnimationPlaysFromTheClipFrame) {
  ASSERT_TRUE(PlayHide("# Clip Hide blink # End"));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  EXPECT_TRUE(work->GetModel()->IsPartVisible(0));
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_FALSE(work->GetModel()->IsPartVisible(0));  // the channel switches off at frame 3
  EXPECT_TRUE(work->GetModel()->IsPartVisible(1));   // part 1 has no channel
  // Once it has reached its end it is not advanced any more.
  for (int frame = 0; frame < 20; ++frame) Frame();
  // 23 frames have run since the first, but the animation stays on its end, 10.
  EXPECT_EQ(work->mHide.mFrame, 10.0f);
  EXPECT_NE(work->mHide.mState, 2);
}

TEST_F(CHideClipTest, TheShadowRequest) {
  struct Case {
    const char* key;
    int32_t mode;
  };
  const Case cases[] = {{"0", DEMO_SHADOW_NONE}, {"1", DEMO_SHADOW_ALWAYS}, {"2", DEMO_SHADOW_ALWAYS}, {"3", DEMO_SHADOW_DRAWN}};
  for (const Case& c : cases) {
    ASSERT_TRUE(PlayHide(std::string("# Clip Shadow ") + c.key + " SetFrame 5 # End")) << c.key;
    Frame();
    // Set by hand before the clip begins, so that 0 and 3 have a different mode to replace.
    ModelWork(0)->mShadowMode = DEMO_SHADOW_ALWAYS;
    RunTo(5.0f);
    EXPECT_EQ(ModelWork(0)->mShadowMode, c.mode) << c.key;
    // Each case loads a package of its own, so the player and the works of the last one are
    // cleared first.
    mDemo.Release();
    KillWorks();
  }
}

}  // namespace
