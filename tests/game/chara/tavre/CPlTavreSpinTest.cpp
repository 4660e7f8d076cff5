#include <gtest/gtest.h>

#include <cmath>

#include "game/chara/tavre/CPlTavre.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"

namespace fake {
namespace {

uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank << 8 | number); }

class TavreSpinTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    Equip({0, -1, 5});
    // 0/12 gives the event that starts the spin; 0/13 (the drop) ends after 10 frames.
    BindTables({{{0, 12}, EventAt(2, 0x41)}, {{0, 13}, EventAt(9, 0)}});
    tavre_->mExtraPoint = FVECTOR{100.0f, 5000.0f, 200.0f, 1.0f};  // far above any floor
    Set(0x1cc, 30.0f);    // degrees a frame
    Set(0x1c0, 1000.0f);  // no stage change
    Set(0x1c8, 1000.0f);  // time limit
    Set(0x1d0, 100000.0f);
    Set(0x1d4, 0.0f);     // no speed-up
  }
  void Set(uint32_t offset, float value) { WriteF32LE(&entries_[2][offset], value); }
  // Runs until the spin itself (step 2) starts.
  void StartSpin() {
    Attack(209);
    for (int i = 0; i < 20 && tavre_->mActStep < 2; ++i) Frame();
    ASSERT_EQ(tavre_->mActStep, 2);
  }
};

TEST_F(TavreSpinTest, TheFirstMashTestComesAfter270DegreesOfSpin) {
  StartSpin();
  EXPECT_EQ(tavre_->mWorkYaw[2], CPlTavre::DegreesToAngle(30.0f));
  EXPECT_FLOAT_EQ(tavre_->mPos.y, 5150.0f) << "raised by 150";
  int frames = 0;
  while (tavre_->mWorkFlag[2] == 0 && frames < 30) {
    Frame();
    ++frames;
    EXPECT_FLOAT_EQ(tavre_->mPos.x, 100.0f);
    EXPECT_FLOAT_EQ(tavre_->mPos.z, 200.0f);
  }
  // 90 + 30 a frame passes 360 on the tenth frame; no mash bit is set, so that test ends it.
  EXPECT_EQ(frames, 10);
}

TEST_F(TavreSpinTest, TheMashBitsFollowTheRankAndTheStage) {
  struct Case {
    int rank;
    int stage;
    int bit;
  } cases[] = {{0, 0, 19}, {0, 1, 20}, {3, 5, 20}, {4, 0, 17}, {5, 2, 19}, {6, 1, 17}, {7, 4, 19}, {7, 5, 20}};
  for (const Case& c : cases) EXPECT_EQ(CPlTavre::SpinMashBit(c.rank, c.stage), c.bit) << c.rank << " " << c.stage;

  // Rank 0 with bit 19 but not 20 (four Triangle presses 8 frames apart): the spin goes on
  // through stage 0 and ends once stage 1 needs 20.
  tavre_->mStylishCount.mRank = 0;
  test::MashCommand(pad_, *tavre_, PAD_TRIANGLE, 4, 8);
  ASSERT_TRUE(tavre_->IsCommand(19));
  ASSERT_FALSE(tavre_->IsCommand(20));
  Set(0x1c0, 15.0f);
  Set(0x1c4, 100.0f);
  StartSpin();
  for (int i = 0; i < 24; ++i) Frame();
  EXPECT_EQ(tavre_->mWorkFlag[2], 0) << "stage 0 while the stage timer runs";
  for (int i = 0; i < 10 && tavre_->mWorkFlag[2] == 0; ++i) Frame();
  EXPECT_EQ(tavre_->mWorkCount[0], 1);
  EXPECT_EQ(tavre_->mWorkFlag[2], 1);
}

TEST_F(TavreSpinTest, ASpinSpeedOfZeroEndsTheWindDownAtOnce) {
  Set(0x1cc, 40.0f);
  Set(0x1d4, -40.0f);  // the first stage brings the speed to 0
  Set(0x1c0, 0.5f);
  StartSpin();
  for (int i = 0; i < 20 && tavre_->mActStep == 2; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mWorkYaw[2], 0);
  EXPECT_FLOAT_EQ(tavre_->mWorkTimer[0], 0.0f);
  Frame();
  EXPECT_EQ(tavre_->mActStep, 5);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(0, 13));
}

TEST_F(TavreSpinTest, ASpinAtThePointsOwnHeightNeverStrikesAndEndsInTheJump) {
  tavre_->SetActionJump(8, 0, 0.0f, -1.5f);  // started from the air
  tavre_->mLockFlag = 1;
  tavre_->mLockOnPos = FVECTOR{100.0f, 5000.0f, 400.0f, 1.0f};
  tavre_->mWeaponIdInHand = 0;
  tavre_->mMeleeSlot = 0;
  StartSpin();
  EXPECT_FLOAT_EQ(tavre_->mPos.y, 5000.0f);
  EXPECT_EQ(tavre_->mWorkFlag[1], 0);
  int steps[6] = {};
  for (int i = 0; i < 200 && tavre_->mAction == eActAttack; ++i) {
    Frame();
    if (tavre_->mAction == eActAttack) ++steps[tavre_->mActStep];
  }
  EXPECT_EQ(steps[3], 0) << "no strike";
  EXPECT_GT(steps[4], 0) << "the wind-down";
  EXPECT_EQ(tavre_->mAction, eActAirborne) << "the jump (type 8) off the spin";
}

TEST_F(TavreSpinTest, AnglesConvertToTheNearestUnitOverThreeTurnsBothWays) {
  for (int degrees = -1080; degrees <= 1080; degrees += 45) {
    const double exact = static_cast<double>(degrees) * 65536.0 / 360.0;
    const int32_t rounded = static_cast<int32_t>(std::lround(exact));
    EXPECT_EQ(CPlTavre::DegreesToAngle(static_cast<float>(degrees)), static_cast<int16_t>(rounded)) << degrees;
  }
  EXPECT_EQ(CPlTavre::DegreesToAngle(0.00274f), 0) << "half a unit rounds down below it";
  EXPECT_EQ(CPlTavre::DegreesToAngle(0.0028f), 1);
  EXPECT_NEAR(CPlTavre::AngleToDegrees(0x4000), 90.0f, 1e-4f);
}

}  // namespace
}  // namespace fake
