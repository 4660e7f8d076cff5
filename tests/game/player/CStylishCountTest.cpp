/*
 * Exercises a style counter by writing its rank and points directly, running one operation and
 * comparing the result. Hits raise the points and the rank, while frames and damage lower them;
 * remembered action keys decide whether an action may score again. A separate damage-weighted
 * average is turned into a grade by thresholds that depend on character, mission and difficulty.
 */
#include "game/player/CStylishCount.h"

#include <gtest/gtest.h>

#include "rigs/FakeRoom.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CWorkRate.h"
#include "rigs/TempInstall.h"
#include "tests/support/AssertRecorder.h"

namespace {

class CStylishCountTest : public ::testing::Test {
 protected:
  // The counter reads these globals, so they are reset on both sides of a test: neither a work
  // rate nor a mission nor table text carries over into another test.
  void SetUp() override {
    gWorkRate = CWorkRate();
    gSystemData = CSystemData();
    GameTablesReset();
  }
  void TearDown() override {
    gSystemData = CSystemData();
    gWorkRate = CWorkRate();  // the drain tests raise the global rates
    GameTablesReset();
  }

  // Sets the fields without the promotion and capping that the counter's own operations apply.
  void At(int rank, float points) {
    style_.mRank = rank;
    style_.mPoints = points;
  }

  CStylishCount style_;
};

TEST_F(CStylishCountTest, PointsDrainByRankAndARankRunsOutIntoTheOneBelow) {
  EXPECT_EQ(style_.mRank, 0);
  EXPECT_EQ(style_.mPoints, 300.0f) << "reset: rank 0, 300 points";
  At(0, 302.5f);
  style_.Update(false);
  EXPECT_FLOAT_EQ(style_.mPoints, 301.5f) << "rank 0 drains 1.0 a frame";
  // Five more full drains from 301.5 would reach 296.5; rank 0 holds at 300 instead.
  for (int i = 0; i < 5; ++i) style_.Update(false);
  EXPECT_EQ(style_.mPoints, 300.0f) << "and stops at 300";

  // Rank 1 drains 1.3, so 1.0 becomes -0.3 and the rank is lost.
  At(1, 1.0f);
  style_.Update(false);
  EXPECT_EQ(style_.mRank, 0) << "below 0 at rank 1: rank 0 with 300";
  EXPECT_EQ(style_.mPoints, 300.0f);

  // The drain of each rank, scaled by the global rates of mask 0x87.
  const float decay[8] = {1.0f, 1.3f, 1.7f, 2.0f, 2.4f, 3.0f, 3.5f, 4.0f};
  // Index 2 is one of the bits set in 0x87 (0, 1, 2 and 7), so each drain doubles: rank 3 goes
  // from 500 to 496.
  gWorkRate.mRate[2] = 2.0f;
  for (int rank = 1; rank < 8; ++rank) {
    At(rank, 500.0f);
    style_.Update(false);
    EXPECT_FLOAT_EQ(style_.mPoints, 500.0f - 2.0f * decay[rank]) << rank;
    style_.Update(true);
    EXPECT_FLOAT_EQ(style_.mPoints, 500.0f - 2.0f * decay[rank]) << "paused";
  }
}

TEST_F(CStylishCountTest, PromotionCarriesTheRestAboveSevenHundredAndRankSevenIsCapped) {
  At(2, 690.0f);
  style_.AddHitPoint(1, 10.0f, 25.0f);
  EXPECT_EQ(style_.mRank, 3);
  EXPECT_EQ(style_.mPoints, 315.0f) << "int(715 - 700) + 300";
  // No rank lies above 7, so 650 + 500 = 1150 is cut to 700 and the excess is lost.
  At(7, 650.0f);
  style_.AddHitPoint(2, 10.0f, 500.0f);
  EXPECT_EQ(style_.mRank, 7);
  EXPECT_EQ(style_.mPoints, 700.0f);
  // A hit's points: factor (1.0 from every reset) x points x scale (x 2 doubled), truncated before
  // they are added.
  At(0, 300.0f);
  // The second argument, 1, brings the doubling; the calls that pass 0 score their plain points.
  style_.AddActionPoint(3, 1, 10.0f, 11.5f, 0.0f, 1.0f, 0.5f, true);
  EXPECT_EQ(style_.mPoints, 311.0f) << "int(1 x 11.5 x 0.5 x 2) = 11";
}

TEST_F(CStylishCountTest, DamageDropsTheRank) {
  // Two ranks are lost, but never below 0, and the result is at most 3: rank 4 falls to 2, rank 7
  // to 3. Points restart at 300 whatever they were.
  const int after[8] = {0, 0, 0, 1, 2, 3, 3, 3};
  for (int rank = 0; rank < 8; ++rank) {
    At(rank, 555.0f);
    style_.OnDamage();
    EXPECT_EQ(style_.mRank, after[rank]) << rank;
    EXPECT_EQ(style_.mPoints, 300.0f);
  }
}

TEST_F(CStylishCountTest, AnActionScoresWhilePendingAndNotAgainUntilItsMemoryTimeRanOut) {
  SAttackStatus record{};
  // The key is only the record's address as a number; time and points are passed separately.
  const uint64_t key = reinterpret_cast<uintptr_t>(&record);
  style_.AddActionPoint(key, 0, 3.0f, 10.0f, 0.0f, 1.0f, 1.0f, true);
  style_.AddActionPoint(key, 0, 3.0f, 10.0f, 0.0f, 1.0f, 1.0f, true);
  EXPECT_EQ(style_.mPoints, 320.0f) << "twice in one action: its record is only pending";
  EXPECT_TRUE(style_.IsFreshAction(key));
  // Turns the pending record into one that blocks its key; until then repeats still score.
  style_.Activate();
  EXPECT_FALSE(style_.IsFreshAction(key));
  style_.AddActionPoint(key, 0, 3.0f, 10.0f, 0.0f, 1.0f, 1.0f, true);
  EXPECT_EQ(style_.mPoints, 320.0f) << "after the chain went on";
  // A paused update drains no points but still counts the memory time down, so 3.0 is used up by
  // the third call.
  style_.Update(true);
  style_.Update(true);
  EXPECT_FALSE(style_.IsFreshAction(key));
  style_.Update(true);
  EXPECT_TRUE(style_.IsFreshAction(key)) << "three frames of memory";
  // Special actions remember decaying at once.
  style_.AddHitPoint(77, 5.0f, 10.0f);
  style_.AddHitPoint(77, 5.0f, 10.0f);
  EXPECT_EQ(style_.mPoints, 330.0f);
}

TEST_F(CStylishCountTest, WithEveryRecordBusyOnlyOneEndingSoonMakesRoom) {
  // Fills every record with a distinct key and a time too long to be given up.
  for (int i = 0; i < STYLISH_RECORD_NUM; ++i) style_.Remember(100 + i, 5000.0f, STYLISH_RECORD_DECAYING, true);
  style_.Remember(999, 10.0f, STYLISH_RECORD_DECAYING, true);
  EXPECT_TRUE(style_.IsFreshAction(999)) << "none below 1000: the key is dropped";
  // Two records now qualify for reuse; the one at 500 goes, and key 107 keeps its record at 999.
  style_.mRecord[7].time = 999.0f;
  style_.mRecord[3].time = 500.0f;
  style_.Remember(999, 10.0f, STYLISH_RECORD_DECAYING, true);
  EXPECT_FALSE(style_.IsFreshAction(999));
  EXPECT_EQ(style_.mRecord[3].key, 999u) << "the least remaining time";
  EXPECT_FALSE(style_.IsFreshAction(107));
}

TEST_F(CStylishCountTest, TheAverageIsDamageWeightedAndGivesTheGrade) {
  style_.mRank = 1;
  style_.AddAverage(100.0f, 1.0f);
  style_.mRank = 4;
  style_.AddAverage(300.0f, 1.0f);
  // Rank 1 weighs 20 and rank 4 weighs 50, so the average is (2000 + 15000) / 400 = 42.5.
  EXPECT_FLOAT_EQ(style_.mAverage, (20.0f * 100.0f + 50.0f * 300.0f) / 400.0f);
  AssertRecorder asserts;
  // Ranks run from 0 to 7, so averaging at 8 must raise an assert.
  style_.mRank = 8;
  style_.AddAverage(1.0f, 1.0f);
  EXPECT_TRUE(asserts.From("game/CStylishCount"));

  struct Case {
    int character;
    int mission;
    int difficulty;
    // Lowest averages for grades 4, 3, 2 and 1, in that order.
    float thresholds[4];
  } cases[] = {
      {0, 0, 0, {50, 45, 40, 35}}, {0, 4, 1, {45, 35, 30, 20}},  {0, 13, 4, {40, 35, 30, 20}},
      {3, 4, 1, {40, 35, 30, 20}}, {3, 16, 2, {35, 30, 20, 10}}, {3, 13, 4, {40, 35, 30, 20}},
      {0, 7, 1, {45, 40, 30, 200}}, {3, 7, 1, {45, 40, 30, 200}}, {3, 18, 4, {35, 30, 25, 20}},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    // A last threshold of 200 lies above the one for grade 2, so no average can give grade 1 and
    // the loop stops at 2.
    const bool gradeOne = c.thresholds[3] < c.thresholds[2];
    for (int grade = 4; grade >= (gradeOne ? 1 : 2); --grade) {
      // An average exactly on a threshold earns its grade.
      style_.SetAverage(c.thresholds[4 - grade], 1.0f);
      EXPECT_EQ(style_.GetGrade(), grade) << c.character << " " << c.mission << " " << c.difficulty;
    }
    // Below the lowest threshold given; with t3 = 200 (mission 7, difficulty 1) that is below t2.
    style_.SetAverage(c.thresholds[gradeOne ? 3 : 2] - 0.5f, 1.0f);
    EXPECT_EQ(style_.GetGrade(), 0) << c.character << " " << c.mission << " " << c.difficulty;
  }
}

TEST_F(CStylishCountTest, TheGradeFollowsTheStyleThresholdsOfTheTablesRankRecord) {
  rigs::TempInstall install;
  // Written before the first grade lookup, since the tables are read only after the reset in
  // SetUp.
  install.WriteText("data2/gametables.txt",
                    "[rank]\n"
                    // Mission 4, difficulty 1: 6099, 4550, 3001 and 1000 hundredths grade at 60, 45, 30 and 10.
                    "0 4 1 200 400 0.0035 100 130 200 300 1000 800 500 200 6099 4550 3001 1000\n"
                    // The block of character type 3, with the damage thresholds: 70, 60, 50 and 40.
                    "1 4 1 200 400 0.0035 100 130 200 300 1000 800 500 200 7000 6000 5000 4000 1 2 3 4\n");
  struct Case {
    int character;
    int mission;
    float average;
    int grade;
  } cases[] = {
      {0, 4, 60.0f, 4}, {0, 4, 59.9f, 3}, {0, 4, 45.0f, 3}, {0, 4, 44.9f, 2},
      {0, 4, 30.0f, 2}, {0, 4, 29.9f, 1}, {0, 4, 10.0f, 1}, {0, 4, 9.9f, 0},
      {3, 4, 70.0f, 4}, {3, 4, 69.9f, 3}, {3, 4, 45.0f, 1}, {3, 4, 39.9f, 0},
      // No line for mission 5: its own thresholds 40, 35, 30 and 20 stand.
      {0, 5, 40.0f, 4}, {0, 5, 39.9f, 3}, {0, 5, 20.0f, 1}, {0, 5, 19.9f, 0},
  };
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    style_.SetAverage(c.average, 1.0f);
    EXPECT_EQ(style_.GetGrade(), c.grade) << c.character << " " << c.mission << " " << c.average;
  }
  // A refused line would leave its mission on the built-in thresholds.
  EXPECT_EQ(GameTablesRefusedCount(), 0);
}

TEST_F(CStylishCountTest, TheStaffRollRoomFreezesTheCounterButNotTheAverage) {
  rigs::Room room;
  room.mediator.mStaffRollRoom = 1;
  At(3, 400.0f);
  style_.Update(false);
  style_.AddHitPoint(5, 10.0f, 100.0f);
  style_.OnDamage();
  EXPECT_EQ(style_.mRank, 3);
  EXPECT_EQ(style_.mPoints, 400.0f);
  // The frozen rank 3 weighs 40, so 40 x 10 / 10 gives 40.
  style_.AddAverage(10.0f, 1.0f);
  EXPECT_FLOAT_EQ(style_.mAverage, 40.0f);
}

}  // namespace
