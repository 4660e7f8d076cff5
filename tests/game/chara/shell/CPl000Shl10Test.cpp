/*
 * Drives falling shots frame by frame and checks their position, pitch and collision volumes in
 * each phase. One test fires a pair through FireRain and follows the first shot from rise through
 * wait to fall; the other makes a single shot with Create and forces it into the fall to see it
 * burst. In both, the first Frame after creation runs the set-up, so shot fields are read only
 * after it.
 */
#include "game/chara/shell/CPl000Shl10.h"

#include <gtest/gtest.h>

#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

class RainTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Register(EFFECT_KIND_VALUE, {211, 515, 916, 951});
  }
};

TEST_F(RainTest, APairRisesWaitsAndFallsOverTheMainPlayerHittingOnlyInItsLast800) {
  FMATRIX muzzle;
  Vu0UnitMatrix(&muzzle);
  muzzle[3][0] = kHere.x + 54.0f;
  muzzle[3][1] = kHere.y + 100.0f;
  muzzle[3][2] = kHere.z;
  EXPECT_FALSE(CPl000Shl10::FireRain(nullptr, &muzzle, 0));
  ASSERT_TRUE(CPl000Shl10::FireRain(owner.get(), &muzzle, 0));
  std::vector<CPl000Shl10*> rain = Live<CPl000Shl10>();
  ASSERT_EQ(rain.size(), 2u);
  Frame();
  for (CPl000Shl10* shot : rain) {
    EXPECT_NEAR(shot->mPos.x, kHere.x, 1e-3f) << "the muzzle point, 54 back along x";
    EXPECT_FLOAT_EQ(shot->mVector[0].x, -90.0f);
    EXPECT_GE(shot->mVector[0].z, -180.0f);
    EXPECT_LT(shot->mVector[0].z, 180.0f);
  }
  // Rise: v grows by 0.5 a frame and the shot climbs by v squared.
  const float y0 = rain[0]->mPos.y;
  Frame();
  // The set-up frame leaves v at 0, so this frame raises it to 0.5 and the climb is 0.5 * 0.5 =
  // 0.25.
  EXPECT_NEAR(rain[0]->mPos.y - y0, 0.25f, 1e-4f);
  Frames(40);
  EXPECT_EQ(rain[0]->mPhase, CPl000Shl10::PHASE_WAIT);
  bool sawVolumes = false;
  // The cap of 120 frames keeps the test finite if the shot never ends.
  for (int frame = 0; frame < 120 && Running(rain[0]); ++frame) {
    Frame();
    if (rain[0]->mPhase != CPl000Shl10::PHASE_FALL) {
      EXPECT_TRUE(Volumes(rain[0]).empty());
      continue;
    }
    EXPECT_NEAR(rain[0]->mPos.x, kHere.x, 350.0f);
    EXPECT_NEAR(rain[0]->mPos.z, kHere.z, 350.0f);
    if (!Volumes(rain[0]).empty()) {
      sawVolumes = true;
      EXPECT_LT(rain[0]->mPos.y - kHere.y, CPl000Shl10::kDangerRange);
    } else {
      EXPECT_GE(rain[0]->mPos.y - kHere.y, CPl000Shl10::kDangerRange);
    }
  }
  EXPECT_TRUE(sawVolumes);
}

TEST_F(RainTest, AFallingShotThatTouchesBurstsAndGoes) {
  FVECTOR at{kHere.x, kHere.y + 100.0f, kHere.z, 1.0f};
  CPl000Shl10* shot = CPl000Shl10::Create(owner.get(), &at, 0);
  Frame();
  shot->mPhase = CPl000Shl10::PHASE_WAIT;
  // An expired timer makes the next frame leave the wait, skipping the rise.
  shot->mTimer = 0.0f;
  Frame();
  ASSERT_EQ(shot->mPhase, CPl000Shl10::PHASE_FALL);
  EXPECT_FLOAT_EQ(shot->mVector[0].x, 90.0f);
  while (Volumes(shot).empty() && Running(shot)) Frame();
  // The loop also stops when the shot ends without ever having volumes, which must not pass as a
  // burst.
  ASSERT_TRUE(Running(shot));
  Inject(shot, 1, 0x100);
  Frame();
  EXPECT_FALSE(Running(shot));
  EXPECT_EQ(Effects(515), 1);
}

}  // namespace
