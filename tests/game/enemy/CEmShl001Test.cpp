#include "game/enemy/CEmShl001.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/enemy/ArrowFixture.h"

namespace {

// The triple shell on the archer's bow, in the arrows' world.
class TripleArrowTest : public test::ArrowTest {};

TEST_F(TripleArrowTest, DrawsAimsHoldsAndFiresThreeSpreadArrows) {
  archer->PlaceJoint(9, 0, 100, 10);
  archer->PlaceJoint(15, 0, 100, 0);
  CEmShl01* shell = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 1, 0);
  ASSERT_NE(shell, nullptr);
  Frame();  // set-up
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 112.0f);
  Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 140.0f) << "140 after five frames";
  Frame();
  EXPECT_FLOAT_EQ(shell->mScale.z, 140.0f);

  // Aiming: the length swings between 70 and a target that falls by 5 a swing to 115.
  bow().Set(1, 3);
  std::vector<float> tops;
  float low = 1000.0f;
  for (int i = 0; i < 200; ++i) {
    Frame();
    if (i == 0) {
      EXPECT_EQ(bow().table.GetTrigger(0, 1), 0) << "the aim signal is taken";
    }
    low = std::min(low, shell->mScale.z);
    if (shell->mSpringStep == 0 && shell->mScale.z == shell->mLengthTarget &&
        (tops.empty() || tops.back() != shell->mScale.z)) {
      tops.push_back(shell->mScale.z);
    }
  }
  EXPECT_EQ(low, 70.0f);
  const std::vector<float> expectedTops = {135, 130, 125, 120, 115};
  EXPECT_EQ(tops, expectedTops);
  EXPECT_EQ(shell->mLengthTarget, 115.0f);

  // Hold, then release: the fan closes in 40 frames and only the first arrow stays drawn.
  bow().Set(1, 4);
  Frame();
  EXPECT_EQ(shell->GetPhase(), EM_TRIPLE_HOLD);
  bow().Set(1, 5);
  Frame();
  EXPECT_EQ(shell->GetPhase(), EM_TRIPLE_RELEASE);
  const float fanAfterFirst = shell->mFanAngle;
  EXPECT_FLOAT_EQ(fanAfterFirst, 29.25f);
  for (int i = 0; i < 38; ++i) Frame();
  EXPECT_EQ(shell->mFanVisible, 1);
  Frame();
  EXPECT_EQ(shell->mFanAngle, 0.0f) << "closed on the 40th frame";
  EXPECT_EQ(shell->mFanVisible, 0);

  const float length = shell->mScale.z;
  EXPECT_LE(length, 115.0f);
  bow().Set(1, 2);
  Frame();
  std::vector<int> spreads;
  for (CEmShl000* arrow : Arrows()) {
    spreads.push_back(arrow->mSpread);
    EXPECT_EQ(arrow->mScale.z, length);
    EXPECT_EQ(arrow->mRedMode, 0);
  }
  EXPECT_EQ(spreads, (std::vector<int>{1, 2, 3}));
  // They fly on their first run frame with the shell's length, not the joints' distance.
  Frame();
  EXPECT_FALSE(Running(shell));
  for (CEmShl000* arrow : Arrows()) {
    EXPECT_EQ(arrow->GetSubStep(), EM_ARROW_FLYING);
    EXPECT_FLOAT_EQ(arrow->mMaxLength, 1.5f * length);
    EXPECT_FLOAT_EQ(arrow->mScale.z, length + 1.0f);
  }
}

TEST_F(TripleArrowTest, WithoutTheNockGoesWithoutAShotAndRedFiresRed) {
  CEmShl01* shell = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 0, 1);
  Frame();
  bow().Set(0, 0);
  Frame();
  EXPECT_FALSE(Running(shell));
  EXPECT_TRUE(Arrows().empty());

  bow().Set(1, 0);
  CEmShl01* red = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 0, 1);
  Frame();
  bow().Set(1, 5);
  red->mStep[1] = EM_TRIPLE_HOLD;
  Frame();
  bow().Set(1, 2);
  Frame();
  const auto arrows = Arrows();
  ASSERT_EQ(arrows.size(), 3u);
  for (CEmShl000* arrow : arrows) EXPECT_EQ(arrow->mRedMode, 2);
}

// The archer ends and its memory goes while the fan is drawn: the shell goes without a shot.
TEST_F(TripleArrowTest, TheFanOfAnArcherThatWentGoesWithoutAShot) {
  CEmShl01* shell = CEmShl01::Create(archer.get(), model, &bow().table, 9, 15, 0, 0);
  ASSERT_NE(shell, nullptr);
  Frame();
  Frame();
  ASSERT_TRUE(Running(shell));
  archer.reset();
  Frame();
  EXPECT_FALSE(Running(shell));
  EXPECT_TRUE(shell->mOwnerActor.IsEmpty());
  EXPECT_TRUE(Arrows().empty());
}

}  // namespace
