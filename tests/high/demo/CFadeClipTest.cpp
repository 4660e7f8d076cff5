/*
 * Runs fade clips against the global gFadeControl, stepping it by hand to find the frame on which
 * a fade or a held colour is over.
 */
#include "high/demo/CFadeClip.h"

#include <gtest/gtest.h>

#include "high/screen/CFadeControl.h"
#include "tests/support/DemoFixture.h"

namespace {

class CFadeClipTest : public test::DemoFixture {};

// Life 30 at scale 2 asks for a 60-frame fade: the cover reaches its colour on the 60th frame.
TEST_F(CFadeClipTest, TheFadeLastsTheScaledLife) {
  struct Case {
    uint8_t type;
    uint32_t endColour;
  };
  // Red is the lowest byte and the cover's strength the top one: a fade in ends at strength 0, a
  // fade out at 0x80.
  const Case cases[] = {{FADE_CLIP_IN, 0x000000FFu}, {FADE_CLIP_OUT, 0x800000FFu}};
  CTrack& track = AddTrack(TRACK_TYPE_FADE);
  for (const Case& c : cases) {
    auto* clip = AddClip<CFadeClip>(track);
    clip->mFadeType = c.type;
    clip->mRed = 255;
    clip->mLife = 30.0f;
    clip->mScale = 2.0f;
    ASSERT_TRUE(clip->Start());
    // Only 59 updates, so the check after the loop sees the last frame before the end colour.
    for (int frame = 1; frame < 60; ++frame) gFadeControl.Update();
    EXPECT_NE(gFadeControl.GetColor(), c.endColour) << int{c.type};
    gFadeControl.Update();
    EXPECT_EQ(gFadeControl.GetColor(), c.endColour) << int{c.type};
  }
}

TEST_F(CFadeClipTest, APlainColourIsHeldForTheScaledLife) {
  auto* clip = AddClip<CFadeClip>(AddTrack(TRACK_TYPE_FADE));
  clip->mFadeType = FADE_CLIP_COLOR;
  clip->mGreen = 255;
  clip->mLife = 5.0f;
  ASSERT_TRUE(clip->Start());
  // Six rounds, frames 0 to 5: the hold is still running after five updates and over after the
  // sixth.
  for (int frame = 0; frame <= 5; ++frame) {
    EXPECT_EQ(gFadeControl.GetColor(), 0x8000FF00u);
    EXPECT_FALSE(gFadeControl.IsEnd()) << frame;
    gFadeControl.Update();
  }
  EXPECT_TRUE(gFadeControl.IsEnd());
}

}  // namespace
