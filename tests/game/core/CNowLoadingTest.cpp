/*
 * Plays the loading screen's small game through a scripted pad and reads the result from the
 * banner's state and the number of things drawn. One object serves all the tests, so each begins
 * by switching it off and most then run it past its start delay. Square presses build up power,
 * sparks and a chain; a triangle press with the hat held swings, and the hat's direction with what
 * was built up decides between a burst and a jump.
 */
#include "game/core/CNowLoading.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "game/core/GameMain.h"
#include "high/work/HighStatics.h"
#include "low/GraphPacket.h"
#include "rigs/ScriptedPad.h"
#include "formats/BootFiles.h"
#include "rigs/GraphTestEnv.h"

namespace {

constexpr int kSquare = 0;    // sparks
constexpr int kTriangle = 1;  // swings
// Hat positions are hundredths of a degree clockwise from up, so 18000 is straight down; all bits
// set means that the hat is not pressed.
constexpr uint32_t kHatUp = 0;
constexpr uint32_t kHatDown = 18000;
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

class CNowLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    GameInitStatics();
    rigs::StartGraphics();
    // Like the game's, the picture and the animation live for the whole program: the rendering
    // layer keeps the texture made from them.
    static std::vector<uint8_t> picture;
    static CNowLoading loading;
    loading_ = &loading;
    // The picture is built once and never changed, because the animation is given a pointer into
    // the vector.
    if (picture.empty()) picture = formats::LoadingPicture();
    ASSERT_EQ(picture.size(), 33856u);
    loading.SetPicture(picture.data(), static_cast<uint32_t>(picture.size()));
    loading.SetActive(false);
  }
  void TearDown() override {
    HighInitStatics();
    GameInitStatics();
  }
  // One frame of the animation with the pad as it is.
  void Frame() {
    // The pad moves on before the animation, so a press is seen in the same frame.
    pad_.Frame();
    GraphResetOtLists();
    loading_->Update();
  }
  // A new press of a button (with the hat held as given), then its release.
  void Press(int button, uint32_t hat = kHatCentred) {
    // A press takes two frames. Without the released one, a second press would look like the
    // button still being held.
    pad_.Hat(hat);
    pad_.Button(button, true);
    Frame();
    pad_.Release();
    Frame();
  }
  // Past the start delay.
  void Start() {
    loading_->SetActive(true);
    // Three frames draw nothing; the fourth shows the banner.
    for (int i = 0; i < 4; ++i) Frame();
  }

  rigs::ScriptedPad pad_;
  CNowLoading* loading_ = nullptr;
};

TEST_F(CNowLoadingTest, NothingIsDrawnForTheFirstThreeFramesOrWhileInactive) {
  Frame();
  EXPECT_EQ(loading_->GetDrawnCount(), 0) << "inactive";
  loading_->SetActive(true);
  EXPECT_EQ(gAppli.mLoadingSuppression, 1);
  for (int frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(loading_->GetDrawnCount(), 0) << frame;
  }
  Frame();
  EXPECT_EQ(loading_->GetDrawnCount(), 1) << "the banner";
  loading_->SetActive(false);
  EXPECT_EQ(gAppli.mLoadingSuppression, 0);
  Frame();
  EXPECT_EQ(loading_->GetDrawnCount(), 0);
}

TEST_F(CNowLoadingTest, AnUpwardSwingBurstsTheBannerAbovePowerSeventy) {
  // Each square press adds one to the power, and 70 is still too little. The second round uses the
  // same object and has to count from zero again.
  for (int power : {70, 71}) {
    SCOPED_TRACE(power);
    Start();
    for (int i = 0; i < power; ++i) Press(kSquare);
    ASSERT_EQ(loading_->GetPower(), power);
    Press(kTriangle, kHatUp);
    EXPECT_EQ(loading_->GetSwingAngle(), 180);
    EXPECT_EQ(loading_->IsBursting(), power > 70);
    if (loading_->IsBursting()) {
      Frame();
      EXPECT_EQ(loading_->GetDrawnCount(), 16 + 1) << "the pieces and the flash";
      for (int i = 0; i < 30; ++i) Frame();
      EXPECT_FALSE(loading_->IsBursting()) << "after its 20 frames the banner is back at rest";
      EXPECT_EQ(loading_->GetPower(), 0);
    }
  }
}

TEST_F(CNowLoadingTest, NineSparksAreShownWhileTheRingOfTenGoesOn) {
  Start();
  // Twelve presses are more than the ring holds, so it has wrapped round by the time the sparks
  // are counted.
  for (int i = 0; i < 12; ++i) Press(kSquare);
  EXPECT_EQ(loading_->GetSparkCount(), 9);
  Frame();
  EXPECT_EQ(loading_->GetDrawnCount(), 1 + 9);
}

TEST_F(CNowLoadingTest, MashingThenSwingingDownMakesTheBannerJumpAndLand) {
  Start();
  for (int i = 0; i < 5; ++i) Press(kSquare);
  EXPECT_GE(loading_->GetChainCount(), 5);
  Press(kTriangle, kHatDown);
  EXPECT_EQ(loading_->GetSwingAngle(), 0);
  EXPECT_TRUE(loading_->IsJumping());
  // Y grows downwards, so a smaller value is higher up.
  EXPECT_LT(loading_->GetY(), NOW_LOADING_REST_Y);
  // The limit of 120 frames ends the test with a failure if the banner never lands.
  for (int i = 0; i < 120 && loading_->IsJumping(); ++i) Frame();
  EXPECT_FALSE(loading_->IsJumping());
  EXPECT_EQ(loading_->GetY(), NOW_LOADING_REST_Y);
}

}  // namespace
